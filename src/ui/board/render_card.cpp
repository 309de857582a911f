#include "ui/board/render_card.h"

#include "core/board/card_raster_size.h"
#include "ui/board/note_painter.h"
#include "ui/board/pen.h"
#include "ui/board/step_painter.h"

#include <QColorSpace>
#include <QPainter>

#include <cmath>

namespace tavik {

namespace {

// One card face by type. A type without a painter leaves the face clear.
void paintFace(Pen& pen, const Node& node, BoardStore* store) {
    if (node.type == "step") paintStep(pen, node, store);
    if (node.type == "note") paintNote(pen, node, store);
}

// 72 dots per inch, so a font's points are card points.
constexpr int kDotsPerMeter72 = 2835;

}  // namespace

std::optional<QImage> renderCard(const Node& node, BoardStore* store, double rasterScale, bool lifted, bool glass) {
    const double w = node.w, h = node.h;
    if (!(w > 0) || !(h > 0)) return std::nullopt;
    const double fullW = w + 2 * kCardMargin, fullH = h + 2 * kCardMargin;
    const auto px = CardRasterSize::pixels(fullW, fullH, rasterScale);
    if (!px) return std::nullopt;
    QImage image(px->width, px->height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return std::nullopt;
    image.fill(Qt::transparent);
    image.setDotsPerMeterX(kDotsPerMeter72);
    image.setDotsPerMeterY(kDotsPerMeter72);
    image.setColorSpace(QColorSpace::SRgb);
    {
        QPainter painter(&image);
        painter.scale(px->width / fullW, px->height / fullH);
        painter.translate(kCardMargin, kCardMargin);
        Pen pen(painter);
        pen.lifted = lifted;
        // Notes and anchors are never drawn as glass.
        pen.glass = glass && node.type != "anchor" && node.type != "note";
        paintFace(pen, node, store);
    }
    return image;
}

}  // namespace tavik
