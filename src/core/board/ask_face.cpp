#include "core/board/ask_face.h"

#include <algorithm>
#include <cmath>

namespace tavik {

double AskFace::width(double extra, const TextMeasurer& font) { return extra + font.width(label); }

double askButtonRadius(double w, double h, bool video) {
    // A tall video card carries the button as a bar along its foot, with
    // squarer corners; every other card has the 34-point capsule.
    const bool tall = h > w * 1.15;
    return tall && video ? 10 : 34.0 / 2;
}

IcePillLook icePillLook(double pressed) {
    const double p = std::isfinite(pressed) ? std::clamp(pressed, 0.0, 1.0) : 0.0;
    return {1 - 0.16 * p, (1 - p) * 2 + 1, (1 - p) * 3.5 + 2.5};
}

}  // namespace tavik
