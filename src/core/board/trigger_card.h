#pragma once
// What the trigger card of an automation says and where its controls sit:
// the title and subtitle by trigger kind, the keyword chip, the add-trigger
// row and the one output port. The painter draws from these and the board
// view resolves clicks and wire ends with the same numbers.
//
// Card points, origin at the card's top-left corner, y down; the board makes
// the card 400 × 280 but everything follows the node's own size. Data keys
// are read defensively: a missing key or a value of another type takes its
// default. Pure; safe from any thread.
#include "core/board/step_card_hits.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace tavik {

struct TriggerCard {
    struct Heading {
        std::string title;     // the big text, at most two lines
        std::string subtitle;  // the line beside the channel logo
        bool operator==(const Heading&) const = default;
    };
    // By "triggerKind" (compared exactly); an unknown kind shows the data's
    // own "text" and "title".
    static Heading heading(const nlohmann::json& data);

    // The keyword filter in curly quotes, or none when "words" is blank.
    // Only spaces and tabs are trimmed: a line break is part of the words.
    static std::optional<std::string> keywordLabel(const nlohmann::json& data);

    // "New Trigger", or how many further triggers there are with an offer to
    // add another.
    static std::string addLabel(const nlohmann::json& data);

    // The dashed box of the add row and its clickable rectangle (the box
    // grown to whole points).
    static CardRect addBox(double w);
    static CardRect addHit(double w);
    static constexpr const char* addKey = "trigger:add";

    // The single output port, "Then", on the right edge near the bottom.
    static double portX(double w) { return w - 12; }
    static double portY(double h) { return h - 30; }
    static constexpr double portRadius = 9;
    static constexpr double socketRadius = 18;
    // The right end and baseline of the "Then" label.
    static double thenRight(double w) { return w - 46; }
    static double thenBaseline(double h) { return h - 25; }

    // The keyword chip for a label `labelW` wide: its right edge stays at
    // w − 36 and it grows to the left.
    static CardRect keywordChip(double w, double labelW);
    static constexpr double keywordMaxW = 120;
};

}  // namespace tavik
