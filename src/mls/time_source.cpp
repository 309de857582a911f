#include "mls/time_source.h"

#include <chrono>

namespace tavik::mls {

TimeSource systemTimeSource() {
    return [] {
        auto now = std::chrono::system_clock::now().time_since_epoch();
        return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(now).count());
    };
}

}  // namespace tavik::mls
