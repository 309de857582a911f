#pragma once
// What a message or question card says and where its text and controls sit,
// on top of the card's vertical layout (`StepCardGeometry::messageMetrics`):
// the title and description, the four delivery figures, the lines of the
// message inside the bubble, the click-through chips of the reply rows and
// the clickable regions. The painter draws from these; the board view
// resolves clicks through the same regions.
//
// Card points, origin at the card's top-left corner, y down. Data keys are
// read defensively (a missing key or a value of another type takes its
// default). Pure; safe from any thread.
#include "core/board/card_text.h"
#include "core/board/step_card_geometry.h"
#include "core/board/step_card_hits.h"

#include <nlohmann/json.hpp>

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tavik {

struct MessageCard {
    static bool isQuestion(const nlohmann::json& data) { return StepData::kind(data) == "ask"; }
    // The step kind whose words and icon the card shows: "ask" or "message".
    static std::string shownKind(const nlohmann::json& data) { return isQuestion(data) ? "ask" : "message"; }
    // "Send Message" or "Ask a Question", numbered from "index" 1 on.
    static std::string title(const nlohmann::json& data);
    static std::string description(const nlohmann::json& data);

    // Sent, delivered, opened and clicked; a missing or unusable entry is 0.
    static std::array<long long, 4> stats(const nlohmann::json& data);
    static constexpr std::array<const char*, 4> figureNames{"Sent", "Delivered", "Opened", "Clicked"};
    // The centre x of figure column c: four equal columns from 18 to w − 18.
    static double figureX(double w, int column) { return (w - 36) * (column + 0.5) / 4 + 18; }

    // One drawn line of the message inside the bubble.
    struct Line {
        std::string text;
        double x = 0;
        double baseline = 0;
        bool operator==(const Line&) const = default;
    };
    struct Text {
        std::vector<Line> lines;
        bool placeholder = false;  // "Nothing written yet" in the quiet ink
    };
    static constexpr std::string_view placeholder = "Nothing written yet";
    static constexpr double lineStep = 19;
    // The message's lines: each paragraph wraps into as many lines as its
    // length asks for (34 characters a line), and no more lines are drawn
    // than the card was made tall for. `m` measures text in the message font.
    static Text textLines(const TextMeasurer& m, const nlohmann::json& data,
                          const StepCardGeometry::MessageMetrics& metrics);

    // Reply row k (from 0) is a button when it is among the first
    // "buttonCount" rows; the rest are quick replies.
    static bool isButton(const nlohmann::json& data, std::size_t row);
    // "CTR 13%": the row's taps over the sends, or "CTR —" before anything
    // was sent.
    static std::string ctrLabel(const nlohmann::json& data, std::size_t row);

    // The clickable regions of the card at width w: "more" always; on a
    // written card also the bubble and each reply row short of its chip,
    // all keyed "open".
    static std::vector<CardHit> hits(const nlohmann::json& data, double w);
    static CardRect moreButton(double w) { return {w - 47, 21, 31, 31}; }
};

}  // namespace tavik
