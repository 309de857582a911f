#include "ui/board/trigger_painter.h"

#include "core/board/step_card_hits.h"
#include "core/board/trigger_card.h"
#include "ui/board/card_kit.h"
#include "ui/board/pen.h"
#include "ui/board/route_bodies.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <cmath>
#include <numbers>
#include <string>

namespace tavik {

namespace {

// The trigger face's pieces, in the order they are painted.
struct TriggerFace {
    static QColor card() { return QColor(29, 29, 33); }
    // The board shows through the notch and the port socket.
    static QColor board() { return QColor(242, 242, 247); }

    static QColor white(double alpha) { return rgba(1, 1, 1, alpha); }

    static QColor strong() { return white(0.94); }
    static QColor medium() { return white(0.6); }
    static QColor faint() { return white(0.4); }

    static void fillEllipse(QPainter& p, const QRectF& rect, const QColor& color) {
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(rect);
        p.restore();
    }

    static void strokeEllipse(QPainter& p, const QRectF& rect, const QColor& color, double width) {
        p.save();
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(color, width));
        p.drawEllipse(rect);
        p.restore();
    }

    static QRectF circle(double cx, double cy, double r) { return {cx - r, cy - r, 2 * r, 2 * r}; }

    static QRectF qrect(const CardRect& r) { return {r.x, r.y, r.w, r.h}; }

    static void body(Pen& pen, double w, double h) {
        const QPainterPath shape = Pen::corner(QRectF(0, 0, w, h), 30);
        pen.fillPath(shape, card(), PenShadow{rgba(0, 0, 0, 0.22), 0, -4, 14});
        QPainter& p = pen.painter();
        p.save();
        p.setClipPath(shape, Qt::IntersectClip);
        // The sheen fades out at 60 % of the height and paints nothing below.
        QLinearGradient sheen(0, 0, 0, 0.6 * h);
        sheen.setColorAt(0, white(0.05));
        sheen.setColorAt(1, white(0));
        p.fillRect(QRectF(0, 0, w, 0.6 * h), sheen);
        p.restore();
    }

    // A half-round bite out of the top edge, reading as a hole in the card.
    static void notch(Pen& pen, double w) {
        QPainter& p = pen.painter();
        pen.fillRect(w - 118, -1, 22, 16, board());
        fillEllipse(p, QRectF(w - 118, 4, 22, 22), board());
        strokeEllipse(p, QRectF(w - 117.5, 4.5, 21, 21), white(0.09), 1);
        pen.fillRect(w - 118, -1, 22, 16, board());
        pen.line(w - 117.5, 0, w - 117.5, 15, white(0.09), 1);
        pen.line(w - 96.5, 0, w - 96.5, 15, white(0.09), 1);
    }

    static void badge(Pen& pen) {
        QPainter& p = pen.painter();
        constexpr double cx = 58, cy = 66;
        for (int k = 0; k < 8; ++k) {
            const double a = k * std::numbers::pi / 4;
            pen.line(cx + 36 * std::cos(a), cy + 36 * std::sin(a), cx + 44 * std::cos(a), cy + 44 * std::sin(a),
                     white(0.1), 1);
        }
        const QRectF disc(28, 36, 60, 60);
        p.save();
        QPainterPath clip;
        clip.addEllipse(disc);
        p.setClipPath(clip, Qt::IntersectClip);
        // Lit from the upper left: a small bright circle opening onto the disc.
        QRadialGradient shade(QPointF(cx, cy), 30, QPointF(49, 55), 2);
        shade.setColorAt(0, QColor(70, 70, 76));
        shade.setColorAt(1, QColor(14, 14, 16));
        p.fillRect(disc, shade);
        p.restore();
        strokeEllipse(p, QRectF(28.75, 36.75, 58.5, 58.5), white(0.22), 1.5);
        pen.glyph("bolt.fill", cx, cy, 22, strong());
    }

    static void header(Pen& pen, double w, const TriggerCard::Heading& heading) {
        const double tagged =
            pen.text("TRIGGER", 112, 46, cardFont(10.5, QFont::Medium), medium(), PenAlign::left, false, 3.4);
        // The spacing after the last letter is not part of the label.
        const double end = 112 + tagged - 3.4;
        pen.line(end + 12, 42, w - 32, 42, white(0.14), 1);
        const QFont titleFont = cardFont(19, QFont::DemiBold);
        const auto lines = pen.wrap(heading.title, titleFont, w - 144, 2);
        for (std::size_t k = 0; k < lines.size(); ++k)
            pen.text(lines[k], 112, 78 + 24.0 * static_cast<double>(k), titleFont, strong());
    }

    static void channel(Pen& pen, double w, const TriggerCard::Heading& heading) {
        pen.fillRoundRect(24, 126, w - 48, 58, 12, white(0.035));
        pen.strokeRoundRect(25, 127, w - 50, 56, 12, white(0.06), 1);
        if (const QImage* logo = instagramLogo(); logo && logo->width() >= 1 && logo->height() >= 1)
            pen.drawContain(*logo, 38, 138, 34, 34);
        pen.text("Instagram", 84, 152, cardFont(14, QFont::DemiBold), strong());
        pen.text(heading.subtitle, 84, 171, cardFont(12, QFont::Normal), medium());
    }

    static void keywordChip(Pen& pen, double w, const std::string& label) {
        const QFont font = cardFont(11.5, QFont::Medium);
        const std::string shown = pen.ellipsize(label, font, TriggerCard::keywordMaxW);
        const CardRect chip = TriggerCard::keywordChip(w, pen.measure(shown, font));
        pen.fillRoundRect(chip.x, chip.y, chip.w, chip.h, 9, white(0.05));
        pen.strokeRoundRect(chip.x + 1, chip.y + 1, chip.w - 2, chip.h - 2, 9, white(0.08), 1);
        pen.text(shown, chip.x + 11, 159, font, medium());
    }

    static void addRow(Pen& pen, double w, const std::string& label) {
        QPainter& p = pen.painter();
        p.save();
        QPen dashed(white(0.22), 1);
        dashed.setDashPattern({6, 5});
        dashed.setDashOffset(0);
        p.setPen(dashed);
        p.setBrush(Qt::NoBrush);
        p.drawPath(Pen::corner(qrect(TriggerCard::addBox(w)), 10));
        p.restore();
        const QFont font = cardFont(13, QFont::Medium);
        const double x0 = w / 2 - (pen.measure(label, font) + 22) / 2;
        pen.glyph("plus", x0 + 6, 220.5, 12, strong());
        pen.text(label, x0 + 22, 225, font, strong());
    }

    static void port(Pen& pen, double w, double h) {
        QPainter& p = pen.painter();
        const double x = TriggerCard::portX(w), y = TriggerCard::portY(h);
        pen.text("Then", TriggerCard::thenRight(w), TriggerCard::thenBaseline(h), cardFont(13, QFont::Normal), faint(),
                 PenAlign::right);
        fillEllipse(p, circle(x, y, TriggerCard::portRadius), card());
        strokeEllipse(p, circle(x, y, 7.5), strong(), 3);
    }

    static void paint(Pen& pen, const Node& node) {
        QPainter& p = pen.painter();
        const double w = node.w, h = node.h;
        const TriggerCard::Heading heading = TriggerCard::heading(node.data);

        body(pen, w, h);
        notch(pen, w);
        const double px = TriggerCard::portX(w), py = TriggerCard::portY(h);
        fillEllipse(p, circle(px, py, TriggerCard::socketRadius), board());
        strokeEllipse(p, circle(px, py, TriggerCard::socketRadius - 0.5), white(0.09), 1);
        pen.text("ANCHOR", w - 88, 24, cardFont(10, QFont::Medium), medium(), PenAlign::left, false, 2.2);
        fillEllipse(p, QRectF(w - 24, 15, 6, 6), strong());
        badge(pen);
        header(pen, w, heading);
        channel(pen, w, heading);
        if (const auto words = TriggerCard::keywordLabel(node.data)) keywordChip(pen, w, *words);
        addRow(pen, w, TriggerCard::addLabel(node.data));
        StepCardHits::set(node.id, {{TriggerCard::addHit(w), TriggerCard::addKey}});
        port(pen, w, h);
    }
};

}  // namespace

void paintTrigger(Pen& pen, const Node& node) { TriggerFace::paint(pen, node); }

}  // namespace tavik
