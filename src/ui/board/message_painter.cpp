#include "ui/board/message_painter.h"

#include "core/board/message_card.h"
#include "core/board/step_card_geometry.h"
#include "core/board/step_card_hits.h"
#include "ui/board/card_kit.h"
#include "ui/board/drop_menu_painter.h"
#include "ui/board/pen.h"
#include "ui/board/route_bodies.h"
#include "ui/board/step_painter.h"

#include <QPainter>

#include <string>
#include <string_view>
#include <vector>

namespace tavik {

namespace {

using nlohmann::json;

struct MessageFace {
    static QColor card() { return QColor(255, 255, 255); }

    static QColor ink(double alpha) { return stepNeutral(alpha); }

    static QColor accent(double alpha) {
        QColor c(96, 150, 255);
        c.setAlphaF(static_cast<float>(alpha));
        return c;
    }

    static bool isReplyKey(std::string_view key) { return key.starts_with("reply:") || key.starts_with("choice:"); }

    static void fillDisc(QPainter& p, double cx, double cy, double r, const QColor& color) {
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QPointF(cx, cy), r, r);
        p.restore();
    }

    static void strokeRing(QPainter& p, double cx, double cy, double r, const QColor& color, double width) {
        p.save();
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(color, width));
        p.drawEllipse(QPointF(cx, cy), r, r);
        p.restore();
    }

    Pen& pen;
    const Node& node;
    double w, h;
    StepCardGeometry::MessageMetrics metrics;
    std::vector<std::string> keys;
    std::vector<std::string> labels;

    MessageFace(Pen& pen, const Node& node)
        : pen(pen),
          node(node),
          w(node.w),
          h(node.h),
          metrics(StepCardGeometry::messageMetrics(node.data, node.w)),
          keys(StepData::texts(node.data, "portKeys")),
          labels(StepData::texts(node.data, "ports")) {}

    // Entry i of "ports", or `fallback` when the list is shorter.
    std::string label(std::size_t i, const std::string& fallback) const {
        return i < labels.size() ? labels[i] : fallback;
    }

    void header() {
        QPainter& p = pen.painter();
        pen.fillPath(Pen::corner(QRectF(0, 0, w, h), 30), card(), PenShadow{rgba(0, 0, 0, 0.08), 0, -3, 12});
        paintStepIcon(pen, MessageCard::shownKind(node.data), QRectF(22, 20, 46, 46));
        pen.text(MessageCard::title(node.data), 86, 36, cardFont(16.5, QFont::DemiBold), ink(0.94), PenAlign::left,
                 true);
        const QFont describe = cardFont(12, QFont::Normal);
        pen.text(pen.ellipsize(MessageCard::description(node.data), describe, w - 132), 86, 56, describe, ink(0.62),
                 PenAlign::left, true);
        const CardRect more = MessageCard::moreButton(w);
        fillDisc(p, more.x + more.w / 2, more.y + more.h / 2, more.w / 2, ink(0.055));
        strokeRing(p, more.x + more.w / 2, more.y + more.h / 2, more.w / 2 - 0.5, ink(0.07), 1);
        pen.glyph("ellipsis", more.x + more.w / 2, more.y + more.h / 2, 15, ink(0.34));
    }

    void blank() {
        QPainter& p = pen.painter();
        const CardRect& b = metrics.bubble;
        p.save();
        QPen dashed(ink(0.22), 1);
        dashed.setDashPattern({6, 5});
        p.setPen(dashed);
        p.setBrush(Qt::NoBrush);
        p.drawPath(Pen::corner(QRectF(b.x + 0.5, b.y + 0.5, b.w - 1, b.h - 1), 14));
        p.restore();
        pen.text("Add a text", b.x + b.w / 2, b.y + b.h / 2 + 5.5, cardFont(15, QFont::Normal), ink(0.4),
                 PenAlign::center);
        const QFont font = cardFont(13.5, QFont::Normal);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const double y = StepCardGeometry::portY(node, static_cast<int>(i));
            const double anchor = isReplyKey(keys[i]) ? w - 50 : w;
            pen.text(label(i, keys[i]), anchor - 14, y + 5, font, ink(keys[i] == "next" ? 0.62 : 0.94),
                     PenAlign::right);
            strokeRing(p, anchor, y, 6, ink(0.45), 2);
        }
    }

    void figures() {
        const auto stats = MessageCard::stats(node.data);
        const long long sent = stats[0];
        const double bottom = metrics.bubble.y + metrics.bubble.h;
        const QFont valueFont = cardFont(21, QFont::Normal);
        const QFont nameFont = cardFont(12.5, QFont::Normal);
        for (int c = 0; c < 4; ++c) {
            const std::string value =
                c == 0 ? std::to_string(sent) : percentLabel(stats[static_cast<std::size_t>(c)], sent, "%.1f%%");
            const double x = MessageCard::figureX(w, c);
            pen.text(value, x, bottom + 38, valueFont, sent >= 1 ? accent(1) : ink(0.4), PenAlign::center);
            pen.text(MessageCard::figureNames[static_cast<std::size_t>(c)], x, bottom + 62, nameFont, ink(0.62),
                     PenAlign::center);
        }
    }

    void text() {
        const CardRect& b = metrics.bubble;
        pen.fillRoundRect(b.x, b.y, b.w, b.h, 18, ink(0.06));
        const QFont font = cardFont(13.5, QFont::Normal);
        const auto shown = MessageCard::textLines(FontMeasurer(font, &pen.painter()), node.data, metrics);
        for (const auto& line : shown.lines)
            pen.text(line.text, line.x, line.baseline, font, ink(shown.placeholder ? 0.4 : 0.94));
    }

    void replyRows() {
        const QFont chipFont = cardFont(13, QFont::Normal);
        const QFont labelFont = cardFont(14.5, QFont::Normal);
        std::size_t k = 0;
        for (std::size_t i = 0; i < keys.size() && k < metrics.replyRows.size(); ++i) {
            if (!isReplyKey(keys[i])) continue;
            const CardRect& r = metrics.replyRows[k];
            const double mid = r.y + r.h / 2, midX = r.x + r.w / 2;
            pen.fillRoundRect(r.x, r.y, r.w, r.h, 12, MessageCard::isButton(node.data, k) ? accent(0.14) : ink(0.1));
            const std::string chip = MessageCard::ctrLabel(node.data, k);
            const double t = pen.measure(chip, chipFont);
            // The chip keeps its right edge; the label gives way to it.
            const double xc = w - 62 - (t + 14);
            pen.fillRoundRect(xc, mid - 12, t + 14, 24, 7, accent(0.18));
            pen.text(chip, xc + 7, mid + 4.5, chipFont, accent(1));
            const std::string name = pen.ellipsize(label(i, {}), labelFont, xc - r.x - 16);
            const double u = pen.measure(name, labelFont);
            pen.text(name, std::max(r.x + 14, std::min(xc - 10 - u, midX - u / 2)), mid + 5, labelFont, ink(0.94));
            ++k;
        }
    }

    void ports() {
        QPainter& p = pen.painter();
        const QFont font = cardFont(12, QFont::Normal);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const double y = i < metrics.portYs.size() ? metrics.portYs[i] : h - 15;
            if (isReplyKey(keys[i])) {
                fillDisc(p, w - 50, y, 7, ink(0.42));
                continue;
            }
            pen.text(pen.ellipsize(label(i, keys[i]), font, w - 90), 20, y + 4.5, font,
                     ink(keys[i] == "next" ? 0.4 : 0.62));
            fillDisc(p, w, y, 9, card());
            strokeRing(p, w, y, 7.5, ink(0.94), 3);
        }
    }

    void paint() {
        header();
        if (StepCardGeometry::isBlank(node.data)) {
            blank();
        } else {
            paintHerePill(pen, node.data, w - 52, 36);
            figures();
            text();
            replyRows();
            ports();
        }
        StepCardHits::set(node.id, MessageCard::hits(node.data, w));
    }
};

}  // namespace

void paintMessage(Pen& pen, const Node& node) { MessageFace(pen, node).paint(); }

}  // namespace tavik
