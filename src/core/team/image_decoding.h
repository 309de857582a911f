#pragma once
// Whether bytes can be opened as a picture. Core decodes no images itself:
// the view layer installs its decoder at start-up. Without one nothing counts
// as a picture, so nothing unchecked is written as one.
#include <functional>
#include <string_view>

namespace tavik {

class ImageDecoding {
public:
    using Decoder = std::function<bool(std::string_view bytes)>;

    static void install(Decoder decoder);
    static bool canOpen(std::string_view bytes);
};

}  // namespace tavik
