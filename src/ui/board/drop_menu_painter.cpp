#include "ui/board/drop_menu_painter.h"

#include "core/board/step_card_geometry.h"
#include "ui/board/card_kit.h"
#include "ui/board/pen.h"

#include <QColorSpace>
#include <QPainter>

#include <cmath>
#include <limits>

namespace tavik {

namespace {

// The menu's pieces: light inks on a dark card.
struct DropMenuFace {
    static QColor white(double alpha) { return rgba(1, 1, 1, alpha); }
    // 72 dots per inch, so a font's points are card points (as on every card).
    static constexpr int dotsPerMeter = 2835;

    static void searchLine(Pen& pen, double w, double M, const std::string& query) {
        pen.fillRoundRect(16, 52, M, 44, 22, white(0.05));
        pen.strokeRoundRect(17, 53, M - 2, 42, 22, white(0.09), 1);
        pen.glyph("magnifyingglass", 38, 74, 14, white(0.34));
        const QFont font = cardFont(13.5, QFont::Normal);
        if (query.empty())
            pen.text("Search actions\u2026", 58, 74, font, white(0.34), PenAlign::left, true);
        else
            pen.text(pen.ellipsize(query, font, M - 90), 58, 74, font, white(0.94), PenAlign::left, true);
        pen.text("esc", w - 30, 74, cardFont(10.5, QFont::Medium), white(0.28), PenAlign::right, true);
    }

    static void row(Pen& pen, double M, const DropOffer& offer, double top, bool highlighted) {
        const double mid = top + DropMenuCard::rowH / 2;
        if (highlighted) {
            pen.fillRoundRect(16, top, M, DropMenuCard::rowH, 13, white(0.07));
            pen.strokeRoundRect(17.25, top + 1.25, M - 2.5, 62.5, 13, white(0.16), 1.5);
            pen.strokeRoundRect(27, mid - 19, 38, 38, 11, white(0.14), 1);
        }
        pen.glyph(offer.glyph.value_or(DropMenuCard::defaultGlyph), 46, mid, 19, white(highlighted ? 0.94 : 0.52));
        const bool twoLines = !offer.sub.empty();
        const QFont titleFont = cardFont(14.5, QFont::DemiBold);
        pen.text(pen.ellipsize(offer.title, titleFont, M - 88), 74, twoLines ? mid - 9 : mid, titleFont, white(0.94),
                 PenAlign::left, true);
        if (twoLines) {
            const QFont subFont = cardFont(12, QFont::Normal);
            pen.text(pen.ellipsize(offer.sub, subFont, M - 88), 74, mid + 12, subFont, white(0.52), PenAlign::left,
                     true);
        }
        pen.glyph("chevron.right", M, mid, 11, white(0.34));
    }
};

}  // namespace

void paintDropMenuCard(QPainter& painter, double w, double h, const std::string& from,
                       const std::vector<DropOffer>& rows, int cursor, const std::string& query, double scrollY) {
    Pen pen(painter);
    const double M = w - 32;
    // A count beyond what an int holds is no menu anyone sees; it is capped.
    const int n = static_cast<int>(std::min<std::size_t>(rows.size(), std::numeric_limits<int>::max()));
    const double scroll = std::isfinite(scrollY) ? scrollY : 0;
    const double listH = DropMenuCard::visibleListH(n);

    pen.fillRoundRect(0, 0, w, h, 20, rgba(20 / 255.0, 20 / 255.0, 24 / 255.0, 0.98));
    pen.strokeRoundRect(1, 1, w - 2, h - 2, 20, DropMenuFace::white(0.11), 1);
    const QFont fromFont = cardFont(15, QFont::DemiBold);
    pen.text(fitOneLine(pen, from, fromFont, M), 16, 32, fromFont, DropMenuFace::white(0.94), PenAlign::left, true);
    DropMenuFace::searchLine(pen, w, M, query);
    if (n == 0)
        pen.text("Nothing matches", w / 2, 150, cardFont(13, QFont::Normal), DropMenuFace::white(0.34),
                 PenAlign::center, true);

    painter.save();
    painter.setClipRect(QRectF(0, DropMenuCard::listTop, w, listH), Qt::IntersectClip);
    // Only rows that reach into the list are measured and drawn.
    for (int i = 0; i < n; ++i) {
        const double top = DropMenuCard::rowTop(i, scroll);
        if (top > DropMenuCard::listTop + listH) break;
        if (top + DropMenuCard::rowH < DropMenuCard::listTop) continue;
        DropMenuFace::row(pen, M, rows[static_cast<std::size_t>(i)], top, i == cursor);
    }
    painter.restore();

    if (const auto thumb = DropMenuCard::scrollThumb(n, scroll))
        pen.fillRoundRect(w - 7, thumb->top, 3, thumb->height, 1.5, DropMenuFace::white(0.2));
}

std::optional<QImage> renderDropMenu(double w, double h, double scale, const std::string& from,
                                     const std::vector<DropOffer>& rows, int cursor, const std::string& query,
                                     double scrollY) {
    const double pw = std::floor(w * scale), ph = std::floor(h * scale);
    // Beyond this a bitmap is refused rather than attempted.
    constexpr double kLargest = 16384;
    if (!(pw >= 1) || !(ph >= 1) || pw > kLargest || ph > kLargest) return std::nullopt;
    QImage image(static_cast<int>(pw), static_cast<int>(ph), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return std::nullopt;
    image.fill(Qt::transparent);
    image.setDotsPerMeterX(DropMenuFace::dotsPerMeter);
    image.setDotsPerMeterY(DropMenuFace::dotsPerMeter);
    image.setColorSpace(QColorSpace::SRgb);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.scale(scale, scale);
        paintDropMenuCard(painter, w, h, from, rows, cursor, query, scrollY);
    }
    return image;
}

void paintHerePill(Pen& pen, const nlohmann::json& data, double right, double y) {
    const long long count = StepData::count(data, "here", 0);
    if (count < 1) return;
    const std::string label = std::to_string(count) + " here";
    const QFont font = cardFont(11, QFont::DemiBold);
    const double tw = pen.measure(label, font);
    const double x = right - (tw + 18);
    const QColor blue(96, 150, 255);
    QColor fill = blue;
    fill.setAlphaF(0.18f);
    pen.fillRoundRect(x, y - 10, tw + 18, 20, 10, fill);
    pen.fillRoundRect(x + 7, y - 2.5, 5, 5, 2.5, blue);
    pen.text(label, x + 16, y + 4, font, blue);
}

}  // namespace tavik
