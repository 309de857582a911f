#include "core/board/wire_look.h"

#include "core/board/step_card_geometry.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace tavik {

namespace wire_look_detail {

constexpr std::string_view kPortPrefix = "port:";

// The index of a "port:<i>" handle: a decimal integer with an optional sign
// and nothing else; none for any other key or a number outside `int`.
std::optional<int> portIndex(std::string_view handle) {
    if (!handle.starts_with(kPortPrefix)) return std::nullopt;
    std::string_view digits = handle.substr(kPortPrefix.size());
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty() || digits.front() == '+') return std::nullopt;
    int value = 0;
    const char* end = digits.data() + digits.size();
    const auto [ptr, ec] = std::from_chars(digits.data(), end, value);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

bool isStep(const Node& node) { return node.type == "step"; }

WireKind look(bool brain, bool baseStyle, std::array<float, 3> rgb, float dim, float bright, double weight,
              float dashOn, float dashPeriod) {
    return {brain,  baseStyle, rgb,       {rgb[0], rgb[1], rgb[2], dim}, {rgb[0], rgb[1], rgb[2], bright},
            weight, dashOn,    dashPeriod};
}

}  // namespace wire_look_detail

using namespace wire_look_detail;

BoardPoint handlePoint(const Node& n, std::string_view handle) {
    if (isStep(n)) {
        // Every port of the trigger leaves from one point at its lower right.
        if (handle.starts_with(kPortPrefix) && StepCardGeometry::isTrigger(n)) return {n.x + n.w - 12, n.y + n.h - 30};
        if (handle == "in" || handle == "left") return {n.x, n.y + 18};
        if (const auto i = portIndex(handle))
            return {n.x + n.w - StepCardGeometry::portInset(n, *i), n.y + StepCardGeometry::portY(n, *i)};
    }
    if (handle == "left") return {n.x, n.y + n.h / 2};
    if (handle == "right") return {n.x + n.w, n.y + n.h / 2};
    if (handle == "top") return {n.x + n.w / 2, n.y};
    if (handle == "bottom") return {n.x + n.w / 2, n.y + n.h};
    return {n.x + n.w / 2, n.y + n.h / 2};
}

std::pair<std::string_view, std::string_view> sidesFor(const Node& source, const Node& target) {
    const double dx = (target.x + target.w / 2) - (source.x + source.w / 2);
    const double dy = (target.y + target.h / 2) - (source.y + source.h / 2);
    // Comparisons with a NaN fail, so cards at non-finite places fall to the
    // last choice of each test: a horizontal pair, leaving left.
    if (std::fabs(dy) >= std::fabs(dx)) {
        if (dy > 0) return {"bottom", "top"};
        return {"top", "bottom"};
    }
    if (dx > 0) return {"right", "left"};
    return {"left", "right"};
}

BoardPoint control(BoardPoint p, std::string_view handle, double distance) {
    // Written so a NaN distance takes the shortest handle.
    const double reach = 0.42 * distance;
    const double L = reach > 34 ? reach : 34.0;
    if (handle == "left" || handle == "in") return {p.x - L, p.y};
    if (handle == "right" || handle.starts_with(kPortPrefix)) return {p.x + L, p.y};
    if (handle == "top") return {p.x, p.y - L};
    if (handle == "bottom") return {p.x, p.y + L};
    return p;
}

WireKind kindOf(const Edge& edge, std::optional<std::string_view> anchor, bool light) {
    const std::array<float, 3> grey = light ? std::array<float, 3>{52 / 255.f, 52 / 255.f, 58 / 255.f}
                                            : std::array<float, 3>{242 / 255.f, 242 / 255.f, 247 / 255.f};
    if (anchor && (edge.source == *anchor || edge.target == *anchor))
        return look(true, true, grey, 0.55f, 0.85f, 2.0, 0, 0);
    const std::string_view risk = edge.arcRisk ? std::string_view(*edge.arcRisk) : std::string_view();
    if (risk == "drop") return look(false, false, {240 / 255.f, 133 / 255.f, 122 / 255.f}, 0.5f, 0.75f, 1.4, 5, 9);
    if (risk == "soft") return look(false, false, grey, 0.5f, 0.75f, 1.6, 0, 0);
    if (risk == "clean") return look(false, false, grey, 0.5f, 0.75f, 1.5, 0, 0);
    return look(false, true, grey, 0.5f, 0.75f, 1.3, 0, 0);
}

std::array<float, 4> stepWireTone(const Node& source, std::string_view handle, bool light) {
    std::string_view key = "next";
    if (const auto i = portIndex(handle); i && *i >= 0 && source.data.is_object()) {
        const auto found = source.data.find("portKeys");
        if (found != source.data.end() && found->is_array() && std::size_t(*i) < found->size()) {
            // Only a list made wholly of texts names the ports.
            bool allText = true;
            for (const auto& entry : *found) allText = allText && entry.is_string();
            if (allText) key = (*found)[std::size_t(*i)].get_ref<const std::string&>();
        }
    }
    if (key == "false" || key == "noanswer") return {0.9f, 0.38f, 0.38f, 1};
    if (key.starts_with("reply:") || key.starts_with("rule:")) return {0.26f, 0.68f, 0.47f, 1};
    if (key.starts_with("arm:")) return {0.4f, 0.54f, 0.9f, 1};
    return light ? std::array<float, 4>{0.44f, 0.44f, 0.48f, 1} : std::array<float, 4>{0.66f, 0.66f, 0.7f, 1};
}

}  // namespace tavik
