#pragma once
// The shared row-height cache. Views that remember measured row heights key
// them by `generation`: every memory release drops them (`drop`), and the end
// of the launch warm-up of the rooms seals them (`seal`), both by advancing
// the generation. Main thread only.
#include "core/util/observed.h"

#include <cstdint>

namespace tavik {

class RowHeights {
public:
    RowHeights() = default;
    RowHeights(const RowHeights&) = delete;
    RowHeights& operator=(const RowHeights&) = delete;

    // The process's cache, made on first use.
    static RowHeights& shared();

    void drop();
    void seal();

    const Observed<std::int64_t>& generation() const { return generation_; }

private:
    Observed<std::int64_t> generation_{0};
};

}  // namespace tavik
