#pragma once
// Where a wire attaches to a card and how it looks. The board view's wiring
// and hit testing and the scene's wire geometry all ask here, so the wire
// that is drawn, the one that is hit and the one being dragged agree.
//
// Pure functions of their arguments: no state, nothing allocated beyond
// their results, safe from any thread. Board points, y down.
#include "core/board/board_model.h"
#include "core/board/connector_geometry.h"

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace tavik {

// The look of one wire.
struct WireKind {
    bool brain = false;     // touches the board's anchor card: drawn and hit as a brain wire
    bool baseStyle = true;  // false only for the "drop", "soft" and "clean" styles
    std::array<float, 3> rgb{};
    std::array<float, 4> tintDim{};     // rgb with the lower alpha
    std::array<float, 4> tintBright{};  // rgb with the higher alpha
    double weight = 1.3;
    float dashOn = 0;  // 0 for a solid wire
    float dashPeriod = 0;

    bool operator==(const WireKind&) const = default;
};

// The board point of a handle ("left", "right", "top", "bottom", "in",
// "port:<i>") on a card; an unknown key lands on the card's centre.
BoardPoint handlePoint(const Node& node, std::string_view handle);

// The sides a wire leaves the source and enters the target on when it names
// no handles: the pair that faces along the larger centre difference.
std::pair<std::string_view, std::string_view> sidesFor(const Node& source, const Node& target);

// The Bézier control point that leaves handle point `p` along its side,
// max(0.42 * distance, 34) away; an unknown key gives `p` itself.
BoardPoint control(BoardPoint p, std::string_view handle, double distance);

// The look of a wire on a board whose anchor card is `anchor` (none when the
// board has none).
WireKind kindOf(const Edge& edge, std::optional<std::string_view> anchor, bool light);

// Red, green, blue, alpha of a wire leaving a step card's port, by the port's
// key: no-answer and false branches red, reply choices and rules green,
// split arms blue, everything else grey.
std::array<float, 4> stepWireTone(const Node& source, std::string_view handle, bool light);

}  // namespace tavik
