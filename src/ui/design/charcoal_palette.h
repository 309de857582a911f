#pragma once
// The fixed colours of the charcoal look: the dark, softly lit material of
// the shell, heroes, tiles, the selected chip and the send button.
#include <QColor>
#include <QLinearGradient>

namespace tavik {

class CharcoalPalette {
public:
    static QColor top();         // plain surface, first stop
    static QColor bottom();      // plain surface, second stop
    static QColor glow();        // plain surface, highlight
    static QColor siteTop();     // site surface, first stop
    static QColor siteBottom();  // site surface, second stop
    static QColor siteGlow();    // site surface, highlight
    static QColor ink();         // glyphs and text on charcoal
    static QColor silver();
    static QColor white07();
    static QColor white12();
    static QColor white14();

    // Top-to-bottom gradients in the filled shape's own box.
    static QLinearGradient fillGradient();   // siteTop -> siteBottom
    static QLinearGradient whiteGradient();  // white 0.96 -> white 0.70
};

}  // namespace tavik
