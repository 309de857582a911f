#pragma once
// The board scene's one flat block of shader values. Every writer takes this
// fixed-size type, so no slot index a writer uses can land past its end.
#include <array>
#include <cstddef>

namespace tavik {

inline constexpr std::size_t kUniformSlots = 240;
using UniformArray = std::array<float, kUniformSlots>;

}  // namespace tavik
