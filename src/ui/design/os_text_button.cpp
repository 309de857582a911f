#include "ui/design/os_text_button.h"

#include "ui/design/symbol_view.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace tavik {

OSButton* OSTextButton::make(const QString& glyph, const QString& text, const QFont& font, Ink ink, QWidget* parent) {
    auto* button = new OSButton(parent);
    button->useFeedback({.shape = OSFeedbackShape::rounded(8), .hover = true});
    button->setAccessibleName(text);
    const double glyphSize = glyph.isEmpty() ? 0 : 9;
    const double gap = glyph.isEmpty() ? 0 : 5;
    const QFontMetricsF m(font);
    button->setFixedSize(int(std::ceil(glyphSize + gap + m.horizontalAdvance(text) + 12)),
                         int(std::ceil(m.height() + 6)));
    button->setLabelPainter(
        [button, glyph, text, font, glyphSize, gap, ink = std::move(ink)](QPainter& p, const QRectF& r) {
            const QColor color = ink(button);
            const QRectF line = r.adjusted(6, 0, -6, 0);
            if (!glyph.isEmpty())
                SymbolView::paint(p, glyph, glyphSize, color,
                                  QRectF(line.left(), line.center().y() - glyphSize / 2, glyphSize, glyphSize));
            p.setFont(font);
            p.setPen(color);
            p.drawText(line.adjusted(glyphSize + gap, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
        });
    return button;
}

}  // namespace tavik
