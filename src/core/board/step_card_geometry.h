#pragma once
// The layout numbers of an automation step card: how tall it is, where its
// body regions end, where each output port sits and how a message card's
// bubble, reply rows and ports fall. The painters, the automation board
// wiring (which sizes step cards 340 wide and `height` tall) and the canvas
// view (which puts wire ends on the ports) all ask here, so they agree to the
// point.
//
// Everything is a pure function of a card or its data dictionary, computed
// afresh on every call; safe from any thread. Card points, origin at the
// card's top-left corner, y down.
//
// Data keys are read defensively: a missing key, a value of another type, a
// negative count or a number that is not a whole number takes the key's
// default; an unknown kind lays out as a plain text step.
#include "core/board/board_model.h"
#include "core/board/step_card_hits.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavik {

// Defensive readers of a step card's data dictionary: a missing key, data
// that is not a dictionary or a value of another type gives the fallback.
struct StepData {
    static std::string text(const nlohmann::json& data, std::string_view key, std::string_view fallback = {});
    static bool flag(const nlohmann::json& data, std::string_view key);
    // A whole number from 0 up (within `long long`); negatives, fractions,
    // NaN and other types give the fallback.
    static long long count(const nlohmann::json& data, std::string_view key, long long fallback);
    static std::optional<long long> count(const nlohmann::json& data, std::string_view key);
    // The same test on a value itself (an entry of a list).
    static std::optional<long long> whole(const nlohmann::json& value);
    // The number of entries of a list; 0 when the value is not a list.
    static std::size_t length(const nlohmann::json& data, std::string_view key);
    // A list of texts; entries that are not text read empty. Empty when the
    // value is not a list.
    static std::vector<std::string> texts(const nlohmann::json& data, std::string_view key);
    static std::string kind(const nlohmann::json& data) { return text(data, "kind"); }
};

struct StepCardGeometry {
    // The measured layout of a message or question card.
    struct MessageMetrics {
        double height = 0;
        CardRect bubble;
        double textTop = 0;
        std::vector<CardRect> replyRows;  // one per reply or choice key, in port order
        std::vector<double> portYs;       // one per port key, in port order

        bool operator==(const MessageMetrics&) const = default;
    };

    // The width the board wiring gives every step card.
    static constexpr double cardWidth = 340;
    // The header above every step card's body.
    static constexpr double headerH = 84;

    static bool isTrigger(const Node& node);
    static bool isMessage(const nlohmann::json& data);
    // The message card shows its empty layout: no text and nothing sent yet.
    static bool isBlank(const nlohmann::json& data);
    // The estimated number of text lines of a message, 1 to 6.
    static int messageLines(std::string_view text);
    static MessageMetrics messageMetrics(const nlohmann::json& data, double width);

    // Height of the rounded content well under the header.
    static double wellH(const nlohmann::json& data);
    // Body height of the kinds that draw a body of their own (hand-off,
    // notify, webhook, go-to); 0 for the rest.
    static double ownBodyH(const nlohmann::json& data);
    // Body height below the header.
    static double stepBodyH(const nlohmann::json& data);
    // Port i of a card that is not a message card; any index continues the
    // kind's row pattern.
    static double stepPortY(const nlohmann::json& data, int index);
    // Port i of any step card; on a message card an index outside its port
    // keys sits 15 above the card's bottom.
    static double portY(const Node& node, int index);
    static double stepHeight(const nlohmann::json& data, int ports);
    static double height(const nlohmann::json& data);
    // How far left of the card's right edge port i's centre sits.
    static double portInset(const Node& node, int index);
    // The port labels, in port order; an entry that is not text reads empty.
    static std::vector<std::string> ports(const Node& node);
    static std::string text(const Node& node);
};

// The text of a wait duration chip: 5m, 1h, 1h30, 1d, 1d3h. Negative minutes
// read as minutes ("-5m").
std::string chipLabel(int minutes);
// The minute values a wait offers as chips for its current minutes, in chip
// order (the Custom chip that always follows is not among them).
std::vector<int> waitPresets(int minutes);

}  // namespace tavik
