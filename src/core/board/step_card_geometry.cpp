#include "core/board/step_card_geometry.h"

#include "core/platform/graphemes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavik {

namespace {

using nlohmann::json;

const json* field(const json& data, std::string_view key) {
    if (!data.is_object()) return nullptr;
    auto it = data.find(key);
    return it == data.end() ? nullptr : &*it;
}

// A whole number from 0 up; anything else (negative, fraction, NaN, text,
// too large for a long long) is no count at all.
std::optional<long long> countOf(const json& value) {
    if (value.is_number_unsigned()) {
        auto n = value.get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(std::numeric_limits<long long>::max())) return std::nullopt;
        return static_cast<long long>(n);
    }
    if (value.is_number_integer()) {
        auto n = value.get<std::int64_t>();
        if (n < 0) return std::nullopt;
        return static_cast<long long>(n);
    }
    return std::nullopt;
}

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool isReplyKey(std::string_view key) { return startsWith(key, "reply:") || startsWith(key, "choice:"); }

constexpr std::string_view kSpace = " \t\n\r\v\f";

std::string_view trimmed(std::string_view s) {
    auto first = s.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    auto last = s.find_last_not_of(kSpace);
    return s.substr(first, last - first + 1);
}

bool isRouteKind(std::string_view kind) {
    return kind == "handoff" || kind == "notify" || kind == "webhook" || kind == "goto";
}

double rulesRows(const json& data) {
    return static_cast<double>(std::max<std::size_t>(1, StepData::length(data, "rules")));
}
double armRows(const json& data) {
    return static_cast<double>(std::max<std::size_t>(1, StepData::length(data, "arms")));
}

long long firstStat(const json& data) {
    const json* stats = field(data, "stats");
    if (!stats || !stats->is_array() || stats->empty()) return 0;
    return countOf(stats->front()).value_or(0);
}

}  // namespace

// ---- data readers

std::string StepData::text(const json& data, std::string_view key, std::string_view fallback) {
    const json* value = field(data, key);
    if (!value || !value->is_string()) return std::string(fallback);
    return value->get<std::string>();
}

bool StepData::flag(const json& data, std::string_view key) {
    const json* value = field(data, key);
    return value && value->is_boolean() && value->get<bool>();
}

std::optional<long long> StepData::whole(const json& value) { return countOf(value); }

std::optional<long long> StepData::count(const json& data, std::string_view key) {
    const json* value = field(data, key);
    return value ? countOf(*value) : std::nullopt;
}

long long StepData::count(const json& data, std::string_view key, long long fallback) {
    return count(data, key).value_or(fallback);
}

std::size_t StepData::length(const json& data, std::string_view key) {
    const json* value = field(data, key);
    return value && value->is_array() ? value->size() : 0;
}

std::vector<std::string> StepData::texts(const json& data, std::string_view key) {
    std::vector<std::string> out;
    const json* value = field(data, key);
    if (!value || !value->is_array()) return out;
    out.reserve(value->size());
    for (const json& entry : *value) out.push_back(entry.is_string() ? entry.get<std::string>() : std::string());
    return out;
}

// ---- kind tests

bool StepCardGeometry::isTrigger(const Node& node) { return StepData::flag(node.data, "trigger"); }

bool StepCardGeometry::isMessage(const json& data) {
    auto kind = StepData::kind(data);
    return kind == "message" || kind == "ask";
}

bool StepCardGeometry::isBlank(const json& data) {
    return trimmed(StepData::text(data, "message")).empty() && firstStat(data) == 0;
}

int StepCardGeometry::messageLines(std::string_view text) {
    constexpr int kMax = 6;
    text = trimmed(text);
    if (text.empty()) return 1;
    int lines = 0;
    // Stop counting once the cap is reached: a long text costs no more than
    // its first few paragraphs.
    while (lines < kMax) {
        auto end = text.find('\n');
        auto paragraph = text.substr(0, end);
        std::size_t chars = graphemeCount(paragraph);
        std::size_t count = std::max<std::size_t>(1, (chars + 33) / 34);
        lines += static_cast<int>(std::min<std::size_t>(count, kMax));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return std::clamp(lines, 1, kMax);
}

StepCardGeometry::MessageMetrics StepCardGeometry::messageMetrics(const json& data, double width) {
    MessageMetrics m;
    const double inner = width - 32;
    auto keys = StepData::texts(data, "portKeys");

    if (isBlank(data)) {
        m.bubble = {16, 88, inner, 74};
        m.textTop = 88;
        if (keys.empty()) {
            m.height = 178;
            return m;
        }
        for (std::size_t i = 0; i < keys.size(); ++i) m.portYs.push_back(183 + 30 * static_cast<double>(i));
        m.height = 176 + 30 * static_cast<double>(keys.size());
        return m;
    }

    m.textTop = 108;
    double y = 108 + 19.0 * messageLines(StepData::text(data, "message")) + 12;
    for (const auto& key : keys) {
        if (!isReplyKey(key)) continue;
        m.replyRows.push_back({28, y, inner - 24, 44});
        y += 54;
    }
    if (!m.replyRows.empty()) y -= 10;
    m.bubble = {16, 92, inner, y + 16 - 92};
    const double bottom = y + 16;
    const double closed = bottom + 14 + 56 + 16;
    if (keys.empty()) {
        m.height = closed;
        return m;
    }
    double f = bottom + 8 + 56 + 6;
    std::size_t reply = 0;
    bool anyPlain = false;
    for (const auto& key : keys) {
        if (isReplyKey(key)) {
            const CardRect& row = m.replyRows[reply++];
            m.portYs.push_back(row.y + row.h / 2);
        } else {
            anyPlain = true;
            m.portYs.push_back(f + 15);
            f += 30;
        }
    }
    m.height = anyPlain ? f + 8 : closed;
    return m;
}

// ---- heights

double StepCardGeometry::wellH(const json& data) {
    auto kind = StepData::kind(data);
    if (kind == "resource" || kind == "image") return 80;
    if (kind == "voice") return 72;
    if (kind == "tag" || kind == "untag") return 70;
    if (kind == "message" || kind == "ask") return 76;
    if (kind == "condition") return 34 * rulesRows(data) + 12;
    if (kind == "split") return 30 * armRows(data) + 44;
    return 68;
}

double StepCardGeometry::ownBodyH(const json& data) {
    auto kind = StepData::kind(data);
    if (kind == "handoff") {
        auto hours = StepData::count(data, "hours");
        long long asked = StepData::count(data, "hoursAsked", 0);
        bool capped = hours ? *hours < asked : asked > 24;
        return capped ? 210 : 158;
    }
    if (kind == "notify") return 184;
    if (kind == "webhook") return 156;
    if (kind == "goto") return 170;
    return 0;
}

double StepCardGeometry::stepBodyH(const json& data) {
    auto kind = StepData::kind(data);
    if (isRouteKind(kind)) return ownBodyH(data);
    double h = wellH(data) + 14;
    if (kind == "message" || kind == "ask" || kind == "resource" || kind == "image" || kind == "voice") h += 56;
    if (kind == "delay") {
        h += StepData::flag(data, "crossesWindow") ? 40 + 90 : 40 + 26;
    } else if (kind == "condition") {
        h += 103;
    } else if (kind == "split") {
        h += 94;
    } else if (kind == "tag" || kind == "untag") {
        h += 34;
    }
    return h + 12;
}

double StepCardGeometry::stepHeight(const json& data, int ports) {
    auto kind = StepData::kind(data);
    double body = stepBodyH(data) + headerH;
    if (kind == "condition" || kind == "split") return body;
    return ports > 0 ? body + 26.0 * ports + 1 + 6 : body;
}

double StepCardGeometry::height(const json& data) {
    if (isMessage(data)) return messageMetrics(data, cardWidth).height;
    auto ports = std::min<std::size_t>(StepData::length(data, "ports"), std::numeric_limits<int>::max());
    return stepHeight(data, static_cast<int>(ports));
}

// ---- ports

double StepCardGeometry::stepPortY(const json& data, int index) {
    auto kind = StepData::kind(data);
    const double i = index;
    if (kind == "condition") {
        if (index < static_cast<long long>(StepData::length(data, "rules"))) return 104 + 34 * i;
        return wellH(data) + 175;
    }
    if (kind == "split") return 137 + 30 * i;
    return stepBodyH(data) + 98 + 26 * i;
}

double StepCardGeometry::portY(const Node& node, int index) {
    if (!isMessage(node.data)) return stepPortY(node.data, index);
    auto metrics = messageMetrics(node.data, node.w);
    if (index < 0 || static_cast<std::size_t>(index) >= metrics.portYs.size()) return node.h - 15;
    return metrics.portYs[static_cast<std::size_t>(index)];
}

double StepCardGeometry::portInset(const Node& node, int index) {
    const json& data = node.data;
    if (isMessage(data)) {
        auto keys = StepData::texts(data, "portKeys");
        if (index >= 0 && static_cast<std::size_t>(index) < keys.size() &&
            isReplyKey(keys[static_cast<std::size_t>(index)]))
            return 50;
        return 0;
    }
    auto kind = StepData::kind(data);
    if (kind == "split") return 36;
    if (kind == "condition" && index < static_cast<long long>(StepData::length(data, "rules"))) return 36;
    return 0;
}

std::vector<std::string> StepCardGeometry::ports(const Node& node) { return StepData::texts(node.data, "ports"); }

std::string StepCardGeometry::text(const Node& node) { return StepData::text(node.data, "text"); }

// ---- wait chips

std::string chipLabel(int minutes) {
    if (minutes < 60) return std::to_string(minutes) + "m";
    if (minutes < 1440) {
        std::string label = std::to_string(minutes / 60) + "h";
        if (minutes % 60 != 0) label += std::to_string(minutes % 60);
        return label;
    }
    std::string label = std::to_string(minutes / 1440) + "d";
    if (minutes % 1440 != 0) label += std::to_string(minutes % 1440 / 60) + "h";
    return label;
}

std::vector<int> waitPresets(int minutes) {
    std::vector<int> standard{5, 30, 60, 1440};
    if (std::find(standard.begin(), standard.end(), minutes) != standard.end()) return standard;
    std::vector<int> chips{5, 60, 1440, minutes};
    std::sort(chips.begin(), chips.end());
    return chips;
}

}  // namespace tavik
