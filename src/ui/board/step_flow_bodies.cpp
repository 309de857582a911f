#include "ui/board/step_flow_bodies.h"

#include "core/board/step_card_geometry.h"
#include "ui/board/card_kit.h"
#include "ui/board/pen.h"

#include <algorithm>
#include <limits>
#include <string>

namespace tavik {

namespace {

using nlohmann::json;

// The regions a body derives from the card and its well.
struct Frame {
    double W;   // card width
    double WW;  // well width
    double WH;  // well height
    double MY;  // the well's middle line
    double B;   // the first line below the well
};

Frame frameOf(const Node& node, const CardRect& well) {
    return {node.w, well.w, well.h, well.y + well.h / 2, well.y + well.h + 14};
}

QColor srgb(int r, int g, int b, double alpha) { return rgba(r / 255.0, g / 255.0, b / 255.0, alpha); }

// The card's ink colour at another alpha.
QColor inkAt(const StepInk& ink, double alpha) {
    QColor c = ink.ink;
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}

QFont regular(double size) { return cardFont(size, QFont::Normal); }
QFont medium(double size) { return cardFont(size, QFont::Medium); }
QFont semibold(double size) { return cardFont(size, QFont::DemiBold); }

// Text whose line box is centred on y.
void centredOn(Pen& pen, std::string_view text, double x, double y, const QFont& font, const QColor& color,
               PenAlign align = PenAlign::left) {
    pen.text(text, x, y, font, color, align, true);
}

// The entries of a list value; none when the data holds no list under the key.
const json* listAt(const json& data, const char* key) {
    if (!data.is_object()) return nullptr;
    auto it = data.find(key);
    return it != data.end() && it->is_array() ? &*it : nullptr;
}

// The "+ label" line that opens the condition and split footers.
void addLine(Pen& pen, const StepInk& ink, double B, std::string_view label) {
    pen.glyph("plus", 32, B + 17, 12, ink.faint);
    centredOn(pen, label, 50, B + 17, regular(12.5), ink.dim);
}

std::string durationLabel(int minutes, const std::string& until) {
    if (!until.empty()) return "Until " + until;
    if (minutes < 60) return std::to_string(minutes) + "m";
    if (minutes < 1440) return std::to_string(minutes / 60) + "h " + std::to_string(minutes % 60) + "m";
    return std::to_string(minutes / 1440) + "d " + std::to_string(minutes % 1440 / 60) + "h";
}

}  // namespace

std::vector<CardHit> paintWaitBody(Pen& pen, const Node& node, const CardRect& well) {
    const Frame f = frameOf(node, well);
    const StepInk ink = stepInk("delay");
    const json& data = node.data;
    long long stored = StepData::count(data, "minutes", 60);
    const int minutes = stored <= std::numeric_limits<int>::max() ? static_cast<int>(stored) : 60;
    const std::string until = StepData::text(data, "until");
    const bool crosses = StepData::flag(data, "crossesWindow");
    std::vector<CardHit> hits;

    centredOn(pen, durationLabel(minutes, until), 38, f.MY, regular(21), crosses ? ink.warn : ink.ink);
    pen.glyph("chevron.up", f.W - 44, f.MY - 9, 10, ink.faint);
    pen.glyph("chevron.down", f.W - 44, f.MY + 9, 10, ink.faint);
    hits.push_back({{f.W - 62, well.y + 4, 36, f.WH / 2 - 4}, "delay:up"});
    hits.push_back({{f.W - 62, f.MY, 36, f.WH / 2 - 4}, "delay:down"});

    // The chips: the presets, then Custom.
    const QFont chipFont = medium(11.5);
    std::vector<int> chips = waitPresets(minutes);
    double x = 20;
    for (std::size_t i = 0; i <= chips.size(); ++i) {
        const bool custom = i == chips.size();
        const std::string label = custom ? "Custom" : chipLabel(chips[i]);
        const double textW = pen.measure(label, chipFont);
        const double w = textW + 26;
        const bool current = !custom && chips[i] == minutes;
        QColor text = ink.dim;
        if (!current) {
            pen.fillRoundRect(x, f.B + 5, w, 26, 13, inkAt(ink, 0.05));
        } else if (!crosses) {
            pen.fillRoundRect(x, f.B + 5, w, 26, 13, inkAt(ink, 0.09));
            pen.strokeRoundRect(x + 1, f.B + 6, w - 2, 24, 13, inkAt(ink, 0.32), 1);
            text = ink.ink;
        } else {
            pen.fillRoundRect(x, f.B + 5, w, 26, 13, srgb(240, 90, 78, 0.20));
            pen.strokeRoundRect(x + 1, f.B + 6, w - 2, 24, 13, srgb(245, 120, 106, 0.50), 1);
            text = ink.warn;
        }
        centredOn(pen, label, x + (w - textW) / 2, f.B + 18, chipFont, text);
        hits.push_back({{x, f.B + 5, w, 26}, custom ? "open" : "delay:set:" + std::to_string(chips[i])});
        x += w + 7;
    }

    if (crosses) {
        pen.fillRoundRect(20, f.B + 40, f.WW, 82, 12, srgb(240, 80, 68, 0.10));
        pen.strokeRoundRect(21, f.B + 41, f.WW - 2, 80, 12, srgb(245, 108, 94, 0.28), 1);
        pen.glyph("exclamationmark.triangle.fill", 44, f.B + 64, 13, ink.warn);
        const auto headline =
            pen.wrap("This wait time is longer than your recent 24h window.", medium(12.5), f.WW - 62, 2);
        for (std::size_t i = 0; i < headline.size(); ++i)
            pen.text(headline[i], 64, f.B + 55 + 17.0 * i, medium(12.5), srgb(255, 196, 186, 0.96));
        const double detailTop = f.B + 55 + 17.0 * headline.size() + 3;
        const auto detail =
            pen.wrap("Messages sent after 24h may not be delivered by Instagram.", regular(11.5), f.WW - 62, 2);
        for (std::size_t i = 0; i < detail.size(); ++i)
            pen.text(detail[i], 64, detailTop + 15.0 * i, regular(11.5), srgb(255, 182, 172, 0.60));
    } else {
        pen.glyph("clock", 30, f.B + 50, 12, ink.faint);
        centredOn(pen, "Wait before next step", 46, f.B + 50, regular(12.5), ink.dim);
    }
    return hits;
}

std::vector<CardHit> paintConditionBody(Pen& pen, const Node& node, const CardRect& well) {
    const Frame f = frameOf(node, well);
    const StepInk ink = stepInk("condition");
    std::vector<CardHit> hits;

    const json* rules = listAt(node.data, "rules");
    if (!rules || rules->empty()) {
        centredOn(pen, "Nothing chosen yet", 36, f.MY, regular(13), ink.faint);
    } else {
        const QFont font = regular(12.5);
        for (std::size_t i = 0; i < rules->size(); ++i) {
            const json& rule = (*rules)[i];
            const double y = 90 + 34.0 * i;
            if (i > 0) pen.line(34, y - 3, f.W - 34, y - 3, inkAt(ink, 0.06), 1);
            pen.fillRoundRect(28, y, f.WW - 16, 28, 8, inkAt(ink, 0.06));
            std::string text = StepData::text(rule, "name");
            const std::string value = StepData::text(rule, "value");
            if (!value.empty()) text += " \u201C" + value + "\u201D";
            centredOn(pen, pen.ellipsize(text, font, f.WW - 62), 40, y + 14, font, ink.ink);
            hits.push_back({{28, y, f.WW - 16, 28}, "cond:rule:" + std::to_string(i)});
        }
    }

    addLine(pen, ink, f.B, "Add condition");
    pen.line(20, f.B + 42, f.W - 20, f.B + 42, ink.rule, 1);
    pen.glyph("arrow.triangle.branch", 35, f.B + 77, 15, ink.dim);
    centredOn(pen, "Otherwise", 58, f.B + 68, semibold(13.5), ink.ink);
    centredOn(pen, "They match none of these", 58, f.B + 87, regular(11.5), ink.faint);
    hits.push_back({{20, f.B, f.WW, 34}, "cond:add"});
    hits.push_back({{20, f.B + 51, f.WW, 52}, "open"});
    return hits;
}

std::vector<CardHit> paintSplitBody(Pen& pen, const Node& node, const CardRect& well) {
    const Frame f = frameOf(node, well);
    const StepInk ink = stepInk("split");
    std::vector<CardHit> hits;

    // An arm whose weight is not a whole number from 0 up weighs 0; no list
    // at all is an even two-way split.
    std::vector<long long> weights;
    if (const json* arms = listAt(node.data, "arms")) {
        for (const json& arm : *arms) weights.push_back(StepData::whole(arm).value_or(0));
    } else {
        weights = {50, 50};
    }
    double total = 0;  // in doubles: huge weights must not overflow
    for (long long w : weights) total += static_cast<double>(w);
    const double divisor = total > 1 ? total : 1;

    double x = 32;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        const double span = (f.WW - 24) * static_cast<double>(weights[i]) / divisor;
        const QColor color = i == 0 ? inkAt(ink, 0.86) : rgba(1, 1, 1, std::max(0.24 - 0.05 * i, 0.10));
        pen.fillRoundRect(x, 96, std::max(span - 3, 2.0), 8, 4, color);
        x += span;
    }

    const QFont font = medium(12.5);
    for (std::size_t i = 0; i < weights.size(); ++i) {
        const double y = 122 + 30.0 * i;
        if (i > 0) pen.line(34, y, f.W - 34, y, stepNeutral(0.06), 1);
        const std::string name = i < 6 ? std::string(1, static_cast<char>('A' + i)) : std::to_string(i + 1);
        centredOn(pen, "Arm " + name, 38, y + 15, font, ink.ink);
        centredOn(pen, std::to_string(weights[i]) + "%", f.W - 64, y + 15, font, ink.ink, PenAlign::right);
        hits.push_back({{28, y, f.WW - 16, 30}, "split:arm:" + std::to_string(i)});
    }

    addLine(pen, ink, f.B, "Add another arm");
    pen.fillRoundRect(20, f.B + 34, f.WW, 52, 12, inkAt(ink, 0.05));
    pen.glyph("chart.bar.fill", 44, f.B + 60, 14, ink.dim);
    centredOn(pen, "Traffic will be split randomly", 66, f.B + 51, font, ink.ink);
    centredOn(pen, "You can adjust the percentage at any time.", 66, f.B + 70, regular(11), ink.faint);
    hits.push_back({{20, f.B, f.WW, 34}, "split:add"});
    return hits;
}

}  // namespace tavik
