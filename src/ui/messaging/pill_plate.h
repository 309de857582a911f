#pragma once
// The capsule the stage and tag pills share: an optional glyph, the label in
// the small label font and, for a pill that opens a menu, a chevron, on a
// field-coloured capsule with a hairline rim. One painter for the pill
// widgets and for rows that paint their pills without a widget each.
#include "ui/design/dynamic_color.h"

#include <QColor>
#include <QFont>
#include <QSizeF>
#include <QString>

#include <optional>

class QFontMetricsF;
class QPainter;
class QRectF;

namespace tavik {

struct PillPlate {
    QString glyph;                    // art id or icon name; empty: no glyph
    std::optional<QString> fallback;  // icon when the glyph has no picture
    QColor glyphTint;
    QString label;
    bool chevron = false;

    static constexpr double kGlyph = 16;
    static constexpr double kSpacing = 5;
    static constexpr double kPadX = 8;
    static constexpr double kPadY = 3.5;
    static constexpr double kChevron = 8;

    // The small label font: 11.5 points, semibold.
    static const QFont& labelFont();
    static const QFontMetricsF& labelMetrics();
    // The ideal size: everything on one line, nothing cut.
    QSizeF idealSize() const;
    // Draws into `rect`; a label that does not fit is cut with an ellipsis.
    void paint(QPainter& p, const QRectF& rect, Appearance look) const;
};

}  // namespace tavik
