#pragma once
// A colour with a light and a dark value, chosen when it is drawn from the
// appearance of the place it is drawn in. The program runs in the light
// appearance; charcoal surfaces mark their subtree dark.
#include <QColor>

namespace tavik {

enum class Appearance {
    aqua,      // the light appearance
    darkAqua,  // the dark appearance
    unmatched  // an appearance that is neither; drawn like the dark one
};

struct DynamicColor {
    QColor light;
    QColor dark;

    QColor resolve(Appearance appearance) const { return appearance == Appearance::aqua ? light : dark; }
};

}  // namespace tavik
