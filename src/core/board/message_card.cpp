#include "core/board/message_card.h"

#include "core/automations/automation_vocabulary.h"
#include "core/platform/graphemes.h"
#include "core/util/utf8.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tavik {

namespace {

using nlohmann::json;

// Entry `index` of a list of counts under `key`; 0 when absent or unusable.
long long countAt(const json& data, std::string_view key, std::size_t index) {
    if (!data.is_object()) return 0;
    const auto it = data.find(key);
    if (it == data.end() || !it->is_array() || index >= it->size()) return 0;
    return StepData::whole((*it)[index]).value_or(0);
}

}  // namespace

std::string MessageCard::title(const json& data) {
    std::string title = isQuestion(data) ? "Ask a Question" : "Send Message";
    const long long index = StepData::count(data, "index", 0);
    if (index >= 1) title += " #" + std::to_string(index);
    return title;
}

std::string MessageCard::description(const json& data) { return AutomationStepKind::shortText(shownKind(data)); }

std::array<long long, 4> MessageCard::stats(const json& data) {
    std::array<long long, 4> out{};
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = countAt(data, "stats", i);
    return out;
}

MessageCard::Text MessageCard::textLines(const TextMeasurer& m, const json& data,
                                         const StepCardGeometry::MessageMetrics& metrics) {
    Text out;
    const std::string message = StepData::text(data, "message");
    out.placeholder = utf8::trimmed(message).empty();
    // The card was sized for this many lines; the drawing keeps to it.
    const int budget = StepCardGeometry::messageLines(message);
    const double lastBaseline = metrics.textTop + lineStep * budget + 1;
    const double x = metrics.bubble.x + 14;
    const double width = metrics.bubble.w - 28;

    std::string_view shown = out.placeholder ? placeholder : std::string_view(message);
    double y = metrics.textTop + 13.5;
    while (true) {
        const auto end = shown.find('\n');
        const std::string_view paragraph = shown.substr(0, end);
        if (paragraph.empty()) {
            y += lineStep;
        } else {
            const auto chars = graphemeCount(paragraph);
            // Lines past the card's budget are never drawn, so a long
            // paragraph is wrapped no further than one line beyond it; the
            // lines that are drawn come out the same.
            const std::size_t wanted = std::max<std::size_t>(1, (chars + 33) / 34);
            const int allowed = static_cast<int>(std::min<std::size_t>(wanted, static_cast<std::size_t>(budget) + 1));
            for (auto& line : wrap(m, paragraph, width, allowed)) {
                if (y > lastBaseline) return out;
                out.lines.push_back({std::move(line), x, y});
                y += lineStep;
            }
        }
        if (end == std::string_view::npos) break;
        shown.remove_prefix(end + 1);
    }
    return out;
}

bool MessageCard::isButton(const json& data, std::size_t row) {
    return row < static_cast<std::size_t>(StepData::count(data, "buttonCount", 0));
}

std::string MessageCard::ctrLabel(const json& data, std::size_t row) {
    const long long sent = stats(data)[0];
    if (sent < 1) return "CTR \u2014";
    const long long taps = countAt(data, "replyTaps", row);
    const double percent = std::round(static_cast<double>(taps) / static_cast<double>(sent) * 100);
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "CTR %.0f%%", percent);
    return buffer;
}

std::vector<CardHit> MessageCard::hits(const json& data, double w) {
    std::vector<CardHit> out{{moreButton(w), "more"}};
    if (StepCardGeometry::isBlank(data)) return out;
    const auto metrics = StepCardGeometry::messageMetrics(data, w);
    out.push_back({metrics.bubble, "open"});
    // The right end of a reply row holds its chip and port, which are not
    // part of the row's click.
    for (const CardRect& row : metrics.replyRows)
        out.push_back({{row.x, row.y, std::max(0.0, w - 66 - row.x), row.h}, "open"});
    return out;
}

}  // namespace tavik
