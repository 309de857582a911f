#pragma once
// An in-process notice that counts its posts and calls its listeners at once.
#include "core/platform/change_notice.h"

#include <atomic>

namespace tavik {

class FakeChangeNotice final : public ChangeNotice {
public:
    void post() override {
        ++posts;
        listeners_.notify();
    }

    std::atomic<int> posts{0};
};

}  // namespace tavik
