#include "core/sync/legacy_product_data.h"

#include <array>

namespace tavik {

bool LegacyProductData::retiredKey(std::string_view key) {
    // "instagram/insights" has no closing slash: keys continue it directly.
    static constexpr std::array<std::string_view, 11> kRetiredKeyPrefixes = {
        "canvas/",  "board/",  "client/", "competitor/",        "rival/", "analysis/", "note/",
        "capture/", "mythos/", "offer/",  "instagram/insights",
    };
    for (auto prefix : kRetiredKeyPrefixes) {
        if (key.starts_with(prefix)) return true;
    }
    return false;
}

}  // namespace tavik
