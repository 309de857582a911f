#include "ui/board/step_painter.h"

#include "core/automations/automation_vocabulary.h"
#include "core/board/step_card_geometry.h"
#include "core/board/step_card_hits.h"
#include "core/util/utf8.h"
#include "ui/board/card_kit.h"
#include "ui/board/message_painter.h"
#include "ui/board/pen.h"
#include "ui/board/route_bodies.h"
#include "ui/board/step_flow_bodies.h"
#include "ui/board/trigger_painter.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace tavik {
namespace {

using nlohmann::json;

bool isRouteKind(const std::string& kind) {
    return kind == "handoff" || kind == "notify" || kind == "webhook" || kind == "goto";
}

bool isDeliveryKind(const std::string& kind) { return kind == "resource" || kind == "image" || kind == "voice"; }

void fillCircle(Pen& pen, double x, double y, double d, const QColor& color) {
    QPainter& p = pen.painter();
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(x, y, d, d));
    p.restore();
}

void strokeCircle(Pen& pen, double x, double y, double d, const QColor& color, double width) {
    QPainter& p = pen.painter();
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(color, width));
    p.drawEllipse(QRectF(x, y, d, d));
    p.restore();
}

// The kind's icon tile: a dark rounded tile with a diagonal gradient, a faint
// white rim and the kind's symbol in near-white.
void iconTile(Pen& pen, const std::string& kind, const QRectF& rect) {
    QPainter& p = pen.painter();
    p.save();
    const QRectF tile = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath path = Pen::corner(tile, rect.width() * 0.31);
    QLinearGradient shade(rect.topLeft(), rect.bottomRight());
    shade.setColorAt(0, rgba(0.25, 0.26, 0.27, 1));
    shade.setColorAt(1, rgba(0.07, 0.075, 0.08, 1));
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    p.drawPath(path);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(rgba(1, 1, 1, 0.2), 0.7));
    p.drawPath(path);
    p.restore();
    pen.glyph(AutomationStepKind::glyph(kind), rect.center().x(), rect.center().y(), rect.width() * 0.52,
              rgba(0.96, 0.965, 0.98, 1));
}

// Everything one paint needs: the card's measures, palette and hit list.
struct StepFace {
    Pen& pen;
    const Node& node;
    BoardStore* store;
    std::string kind;
    StepInk ink;
    double W, H, WW, WH, MY, B;
    std::vector<CardHit> hits;

    StepFace(Pen& pen, const Node& node, BoardStore* store)
        : pen(pen),
          node(node),
          store(store),
          kind(StepData::kind(node.data)),
          ink(stepInk(kind)),
          W(node.w),
          H(node.h),
          WW(node.w - 40),
          WH(StepCardGeometry::wellH(node.data)),
          MY(84 + WH / 2),
          B(84 + WH + 14) {}

    void mark(const CardRect& rect, std::string key) { hits.push_back({rect, std::move(key)}); }

    // A 56-point art tile left at x + 12, centred on y: the image fitted
    // inside, or the symbol when there is no image.
    void tile(const std::optional<QImage>& image, const std::string& symbol, const QColor& color, double x, double y) {
        const QRectF rect(x + 12, y - 28, 56, 56);
        pen.fillRoundRect(rect.x(), rect.y(), rect.width(), rect.height(), 11, stepNeutral(0.06));
        if (!image) {
            pen.glyph(symbol, rect.center().x(), rect.center().y(), 20, color);
            return;
        }
        if (image->width() < 1 || image->height() < 1) return;
        QPainter& p = pen.painter();
        p.save();
        p.setClipPath(Pen::corner(rect, 11), Qt::IntersectClip);
        pen.drawContain(*image, rect.x(), rect.y(), rect.width(), rect.height());
        p.restore();
    }

    void twoLine(const std::string& title, const std::string& subtitle, const QColor& titleColor,
                 const QColor& subtitleColor, double x, double wellW, double wellX, double y) {
        const double width = wellW - (x - wellX) - 42;
        const QFont titleFont = cardFont(14.5, QFont::DemiBold);
        pen.text(pen.ellipsize(title, titleFont, width), x, subtitle.empty() ? y : y - 10, titleFont, titleColor,
                 PenAlign::left, true);
        if (subtitle.empty()) return;
        const QFont subtitleFont = cardFont(12, QFont::Normal);
        pen.text(pen.ellipsize(subtitle, subtitleFont, width), x, y + 11, subtitleFont, subtitleColor, PenAlign::left,
                 true);
    }

    void frame() {
        const QColor neutral = stepNeutral(0.10);
        pen.fillPath(Pen::corner(QRectF(0, 0, W, H), 30), ink.plate, PenShadow{rgba(0, 0, 0, 0.08), 0, -4, 14});
        pen.strokeRoundRect(1, 1, W - 2, H - 2, 30, neutral, 1);
        if (ink.accent) {
            QColor rim = *ink.accent;
            rim.setAlphaF(0.34f);
            pen.strokeRoundRect(1, 1, W - 2, H - 2, 30, rim, 1);
            QColor inner = *ink.accent;
            inner.setAlphaF(0.10f);
            pen.strokeRoundRect(3, 3, W - 6, H - 6, 28, inner, 1.5);
        }
        iconTile(pen, kind, QRectF(22, 20, 46, 46));
        const QFont titleFont = cardFont(16.5, QFont::DemiBold);
        pen.text(pen.ellipsize(StepData::text(node.data, "title"), titleFont, W - 132), 86, 36, titleFont, ink.ink,
                 PenAlign::left, true);
        const QFont kindFont = cardFont(12, QFont::Normal);
        pen.text(pen.ellipsize(AutomationStepKind::shortText(kind), kindFont, W - 132), 86, 56, kindFont, ink.dim,
                 PenAlign::left, true);
        fillCircle(pen, W - 47, 21, 31, stepNeutral(0.055));
        strokeCircle(pen, W - 46.5, 21.5, 30, stepNeutral(0.07), 1);
        pen.glyph("ellipsis", W - 47 + 15.5, 21 + 15.5, 15, ink.faint);
        mark({W - 47, 21, 31, 31}, "more");
    }

    void well() {
        pen.fillRoundRect(20, 84, WW, WH, 14, ink.well);
        pen.strokeRoundRect(21, 85, WW - 2, WH - 2, 14, ink.wellRim, 1);
        mark({20, 84, WW, WH}, "open");
    }

    void resourceBody() {
        const std::string name = StepData::text(node.data, "resourceName");
        const std::string art = StepData::text(node.data, "resourceArt");
        tile(art.empty() ? std::nullopt : linkArtImage(art, 192, store), "link", ink.faint, 20, MY);
        if (!name.empty())
            twoLine(name, StepData::text(node.data, "resourceDesc"), ink.ink, ink.dim, 102, WW, 20, MY);
        else
            twoLine("No resource chosen", "Add a link, file, or resource", ink.dim, ink.dim, 102, WW, 20, MY);
        pen.glyph("chevron.right", W - 42, MY, 12, ink.faint);
    }

    void imageBody() {
        tile(std::nullopt, "photo", ink.faint, 20, MY);
        if (!StepData::text(node.data, "imageUrl").empty()) {
            std::string title = StepData::text(node.data, "imageTitle");
            if (title.empty()) title = "An image";
            twoLine(title, StepData::text(node.data, "imageSubtitle"), ink.ink, ink.dim, 102, WW, 20, MY);
        } else {
            twoLine("No image chosen", "Add an https image address", ink.dim, ink.dim, 102, WW, 20, MY);
        }
        pen.glyph("chevron.right", W - 42, MY, 12, ink.faint);
    }

    void voiceBody() {
        const bool audio = StepData::flag(node.data, "hasAudio");
        const long long seconds = StepData::count(node.data, "seconds", 0);
        fillCircle(pen, 34, MY - 17, 34, rgba(1, 1, 1, audio ? 0.10 : 0.05));
        pen.glyph("play.fill", 52, MY, 12, audio ? ink.ink : ink.faint);
        // The same waveform on every voice card: a fixed linear congruential
        // sequence (multiplier 1103515245, increment 12345, modulus 2^31).
        const double end = seconds >= 1 ? W - 76 : W - 42;
        const QColor bar = stepNeutral(audio ? 0.55 : 0.14);
        std::uint64_t state = 9;
        for (int k = 0; 82 + 5.0 * k < end; ++k) {
            state = (state * 1103515245u + 12345u) % (1u << 31);
            const double h = 5 + static_cast<double>(state % 22);
            pen.fillRoundRect(82 + 5.0 * k, MY - h / 2, 2, h, 1, bar);
        }
        if (audio && seconds >= 1) {
            char label[48];
            std::snprintf(label, sizeof label, "%lld:%02lld", seconds / 60, seconds % 60);
            pen.text(label, W - 36, MY, cardFont(12.5, QFont::Normal), ink.dim, PenAlign::right, true);
        }
        if (!audio)
            pen.text("none attached", W - 36, MY, cardFont(12, QFont::Normal), ink.faint, PenAlign::right, true);
    }

    void tagBody() {
        const bool untag = kind == "untag";
        const std::string tag = StepData::text(node.data, "tag");
        double hintX = 34;
        if (!tag.empty()) {
            const QFont chipFont = cardFont(13, QFont::DemiBold);
            const std::string shown = pen.ellipsize(tag, chipFont, W - 190);
            const double C = pen.measure(shown, chipFont) + 73;
            pen.fillRoundRect(34, MY - 18, C, 36, 10, stepNeutral(0.07));
            pen.strokeRoundRect(35, MY - 17, C - 2, 34, 10, stepNeutral(0.10), 1);
            pen.glyph(StepData::text(node.data, "glyph", "tag"), 57, MY, 13, ink.accent.value_or(ink.dim));
            pen.text(shown, 73, MY, chipFont, ink.ink, PenAlign::left, true);
            pen.glyph("xmark", 34 + C - 18, MY, 10, ink.faint);
            pen.line(34 + C + 7, MY - 13, 34 + C + 7, MY + 13, stepNeutral(0.10), 1);
            mark({34 + C - 30, MY - 13, 26, 26}, "tag:clear");
            hintX = 34 + C + 14;
        }
        const QFont hintFont = cardFont(13, QFont::Normal);
        pen.text(pen.ellipsize(untag ? "Select a tag…" : "Add a tag…", hintFont, W - 60 - hintX), hintX, MY, hintFont,
                 ink.faint, PenAlign::left, true);
        if (untag) pen.glyph("chevron.down", W - 42, MY, 12, ink.faint);
    }

    void tagFooter() {
        pen.glyph("info.circle", 32, B, 13, ink.faint);
        pen.text(kind == "untag" ? "Removes this tag from the contact." : "Adds this tag to the contact.", 50, B,
                 cardFont(12.5, QFont::Normal), ink.dim, PenAlign::left, true);
    }

    void textBody() {
        std::string text = StepCardGeometry::text(node);
        const bool blank = utf8::trimmed(text).empty();
        if (blank) text = StepData::text(node.data, "placeholder", "Nothing written yet");
        const QFont font = cardFont(13, QFont::Normal);
        const auto lines = pen.wrap(text, font, W - 76, 2);
        for (std::size_t i = 0; i < lines.size(); ++i)
            pen.text(lines[i], 38, 108 + 19.0 * static_cast<double>(i), font, blank ? ink.faint : ink.ink);
    }

    void statsLine() {
        std::array<long long, 4> figures{0, 0, 0, 0};
        const auto it = node.data.find("stats");
        if (node.data.is_object() && it != node.data.end() && it->is_array()) {
            for (std::size_t i = 0; i < figures.size() && i < it->size(); ++i) {
                const json& value = (*it)[i];
                if (value.is_number_integer())
                    figures[i] =
                        value.is_number_unsigned()
                            ? static_cast<long long>(std::min<std::uint64_t>(value.get<std::uint64_t>(), INT64_MAX))
                            : value.get<long long>();
            }
        }
        const long long sent = figures[0];
        const std::array<std::string, 4> values{std::to_string(sent), percentLabel(figures[1], sent, "%.0f%%"),
                                                percentLabel(figures[2], sent, "%.0f%%"),
                                                percentLabel(figures[3], sent, "%.0f%%")};
        static constexpr std::array<const char*, 4> labels{"Sent", "Delivered", "Opened", "Clicked"};
        const QFont valueFont = cardFont(19, QFont::Normal);
        const QFont labelFont = cardFont(11, QFont::Normal);
        for (int i = 0; i < 4; ++i) {
            const double x = 20 + WW * (i + 0.5) / 4;
            pen.text(values[i], x, B + 16, valueFont, sent >= 1 ? ink.ink : ink.faint, PenAlign::center);
            pen.text(labels[i], x, B + 36, labelFont, ink.dim, PenAlign::center);
        }
    }

    void paint() {
        frame();
        if (isRouteKind(kind)) {
            auto route = paintRouteBody(pen, node, kind, store);
            hits.insert(hits.end(), route.begin(), route.end());
        } else {
            well();
            const CardRect wellRect{20, 84, WW, WH};
            std::vector<CardHit> flow;
            if (kind == "resource") {
                resourceBody();
            } else if (kind == "image") {
                imageBody();
            } else if (kind == "voice") {
                voiceBody();
            } else if (kind == "tag" || kind == "untag") {
                tagBody();
            } else if (kind == "delay") {
                flow = paintWaitBody(pen, node, wellRect);
            } else if (kind == "condition") {
                flow = paintConditionBody(pen, node, wellRect);
            } else if (kind == "split") {
                flow = paintSplitBody(pen, node, wellRect);
            } else {
                textBody();
            }
            hits.insert(hits.end(), flow.begin(), flow.end());
            if (isDeliveryKind(kind)) statsLine();
            if (kind == "tag" || kind == "untag") tagFooter();
        }
        paintStepPorts(pen, node);
        StepCardHits::set(node.id, std::move(hits));
    }
};

}  // namespace

void paintStep(Pen& pen, const Node& node, BoardStore* store) {
    // The trigger card is marked by its data whatever kind it carries.
    if (StepCardGeometry::isTrigger(node)) {
        paintTrigger(pen, node);
        return;
    }
    if (StepCardGeometry::isMessage(node.data)) {
        paintMessage(pen, node);
        return;
    }
    StepFace(pen, node, store).paint();
}

void paintStepIcon(Pen& pen, const std::string& kind, const QRectF& rect) { iconTile(pen, kind, rect); }

void paintStepPorts(Pen& pen, const Node& node) {
    const std::string kind = StepData::kind(node.data);
    const StepInk ink = stepInk(kind);
    const std::vector<std::string> ports = StepCardGeometry::ports(node);
    const double W = node.w;
    const bool rowsCarryLabels = kind == "condition" || kind == "split";
    if (!rowsCarryLabels && !ports.empty()) {
        const double D = 84 + StepCardGeometry::stepBodyH(node.data);
        pen.line(0, D, W, D, ink.rule, 1);
    }
    const QFont labelFont = cardFont(12, QFont::Normal);
    for (int i = 0; i < static_cast<int>(ports.size()); ++i) {
        const double y = StepCardGeometry::stepPortY(node.data, i);
        if (!rowsCarryLabels) {
            const std::string& label = ports[static_cast<std::size_t>(i)];
            const bool quiet = label == "Next step" || label == "Starts with";
            pen.text(pen.ellipsize(label, labelFont, W - 60), 20, y + 4.5, labelFont, quiet ? ink.faint : ink.dim);
        }
        const double inset = StepCardGeometry::portInset(node, i);
        if (inset > 0) {
            fillCircle(pen, W - inset - 7, y - 7, 14, stepNeutral(0.42));
        } else {
            fillCircle(pen, W - 9, y - 9, 18, ink.plate);
            strokeCircle(pen, W - 7.5, y - 7.5, 15, ink.ink, 3);
        }
    }
}

}  // namespace tavik
