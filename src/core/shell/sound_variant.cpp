#include "core/shell/sound_variant.h"

#include "core/shell/delegate_services.h"

namespace tavik {

std::string rawValue(SoundVariant variant) {
    switch (variant) {
        case SoundVariant::b:
            return "b";
        case SoundVariant::c:
            return "c";
        case SoundVariant::a:
            break;
    }
    return "a";
}

SoundVariant soundVariantFromText(std::string_view text) {
    return kAllSoundVariants[static_cast<size_t>(DelegateServices::soundVariantIndex(text))];
}

}  // namespace tavik
