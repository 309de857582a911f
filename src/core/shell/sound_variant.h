#pragma once
// The three alternative "connect" sounds the user picks from, in the order
// the settings list them. Stored as their one-letter text.
#include <array>
#include <string>
#include <string_view>

namespace tavik {

enum class SoundVariant { a, b, c };

inline constexpr std::array<SoundVariant, 3> kAllSoundVariants = {SoundVariant::a, SoundVariant::b, SoundVariant::c};

// "a", "b" or "c".
std::string rawValue(SoundVariant variant);
// The variant a text names; any text other than "a", "b" or "c" is `a`.
SoundVariant soundVariantFromText(std::string_view text);

}  // namespace tavik
