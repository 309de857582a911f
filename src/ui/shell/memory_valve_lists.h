#pragma once
// Carries the memory valve's releases to the progressive row lists: while
// this link lives, every advance of the valve's generation collapses every
// live list back to its first page.
#include "core/util/subscription.h"

namespace tavik {

class MemoryValve;

class MemoryValveLists {
public:
    explicit MemoryValveLists(const MemoryValve& valve);

    // Starts the program's valve (`MemoryValve::shared()`) and links it to
    // the lists for the life of the program; a second call does nothing.
    static void startShared();

private:
    Subscription generationWatch_;
};

}  // namespace tavik
