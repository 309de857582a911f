#include "core/shell/resident_layout.h"

#include <algorithm>

namespace tavik {

void ResidentLayout::appeared(ResidentSize offered) {
    appeared_ = true;
    if (hasParkedSize_) return;
    parkedSize_ = offered;
    hasParkedSize_ = true;
}

void ResidentLayout::setActive(bool active, ResidentSize offered) {
    if (active == active_) return;
    active_ = active;
    // Only changes after the first appearance count.
    if (!active && appeared_) {
        parkedSize_ = offered;
        hasParkedSize_ = true;
    }
}

ResidentSize ResidentLayout::frame(ResidentSize offered) const {
    const ResidentSize size = (active_ || !hasParkedSize_) ? offered : parkedSize_;
    return {std::max(0.0, size.width), std::max(0.0, size.height)};
}

}  // namespace tavik
