#pragma once
// The shared design tokens every screen draws with: dynamic colours, accent
// steps, fixed colours, the font helpers and shared fonts, and the money and
// stable-hash helpers. Only plain values: no widget is needed to read them.
#include "ui/design/dynamic_color.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <cstdint>

namespace tavik {

class OS {
public:
    // The look is always light in this program.
    static bool isLight();

    // Builds a dynamic colour from two colours.
    static DynamicColor dyn(const QColor& light, const QColor& dark) { return {light, dark}; }

    // Dynamic colours.
    static DynamicColor paper();
    static DynamicColor text();
    static DynamicColor dim();
    static DynamicColor faint();
    static DynamicColor floor();
    static DynamicColor field();
    static DynamicColor fieldRim();
    static DynamicColor card();
    static DynamicColor well();
    static DynamicColor hoverFill();
    static DynamicColor rule();
    static DynamicColor pane();
    static DynamicColor live();
    // Ink of content on a filled action surface.
    static DynamicColor onAction() { return floor(); }

    // Colours that follow the light flag (light values).
    static QColor accent();
    static QColor accentDim();
    static QColor accentBright();
    static QColor lift(double strength);
    static QColor hover();
    static QColor hairline();

    // Accent steps, numbered from 0; steps past 5 share one grey.
    static QColor tint(int step, double opacity);

    // Fixed colours.
    static QColor pearl();
    static QColor caret();      // insertion point of text inputs
    static QColor inputText();  // text colour of hosted text views
    static QColor violet();
    static QColor amber();
    static QColor blue();
    static QColor green();
    static QColor chartBlue();
    static QColor chartSky();
    static QColor recordRed();
    static QColor night();
    static QColor onNightText();
    static QColor onNightDim();
    static QColor onNightFill();
    static QColor onNightRule();

    // Font helpers. Sizes are in design points (one point is one logical pixel).
    static QFont tavikText(double size, QFont::Weight weight = QFont::Normal);
    static QFont tavikNumber(double size, QFont::Weight weight = QFont::Normal);
    static QFont tavikDisplay(double size, QFont::Weight weight = QFont::Normal);
    static QFont tavikCode(double size);

    // Shared fonts.
    static const QFont& titleFont();
    static const QFont& headFont();
    static const QFont& bodyFont();
    static const QFont& rowFont();
    static const QFont& metaFont();
    static const QFont& chipFont();
    static const QFont& countFont();
    // The small caption (10, semibold), e.g. the count under a lazy list.
    static const QFont& captionFont();

    // Cents as dollars in the current locale; see util/money.h.
    static QString money(std::int64_t cents);
    // djb2 over the UTF-8 bytes; see util/stable_hash.h.
    static std::uint64_t stableHash(const QString& text);
};

}  // namespace tavik
