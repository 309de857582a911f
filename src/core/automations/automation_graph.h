#pragma once
// The ports of a step in the automation graph and the choices (buttons and
// quick replies) that route a conversation.
//
// A step keeps its branch table in the setting "exits": a JSON object from a
// port key to the id of the step it leads to. The port keys are "next" (the
// step's next id, not a member of the table), "choice:<id>" and the older
// "reply:<title>" for a tapped choice, "noanswer", "rule:<n>" and "false" of
// a condition, and "arm:<n>" of a split test. Everything here is a pure
// function of a step's settings; unreadable stored text reads as nothing.
#include "core/automations/automation.h"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavik {

// One button, quick reply or gallery-card button. "postback" routes the
// conversation; "web_url" opens `url` and routes nowhere.
struct AutomationChoice {
    std::string id;
    std::string title;
    std::string type;
    std::string url;
    bool operator==(const AutomationChoice&) const = default;
};

// One card of a gallery step.
struct AutomationGalleryCard {
    std::string id;
    std::string title;
    std::string subtitle;
    std::string imageUrl;
    std::vector<AutomationChoice> buttons;
    bool operator==(const AutomationGalleryCard&) const = default;
};

// Reading requires all four members as strings; a gallery card's members are
// all written.
void to_json(nlohmann::json& out, const AutomationChoice& choice);
void from_json(const nlohmann::json& in, AutomationChoice& choice);
void to_json(nlohmann::json& out, const AutomationGalleryCard& card);

struct AutomationPort {
    std::string port;
    std::string label;
    bool operator==(const AutomationPort&) const = default;
};

struct AutomationGraph {
    struct ConditionField {
        std::string_view key;
        std::string_view wording;
    };
    // What a condition rule may check, in the editors' order.
    static const std::array<ConditionField, 14>& conditionFields();
    // The fields that compare against a value; the others ignore it.
    static const std::array<std::string_view, 8>& valueFields();
    static bool isConditionField(std::string_view field);
    static bool isValueField(std::string_view field);

    struct Rule {
        std::string field;
        std::string value;
        bool operator==(const Rule&) const = default;
    };

    // Port key → target step id, from the step's "exits" setting; anything
    // but a JSON object of strings reads as no exits.
    static AutomationMap exits(const AutomationNode& node);
    // The condition's rules; without a readable non-empty "rules" list, the
    // single rule of the older "field"/"value" settings, if any.
    static std::vector<Rule> rules(const AutomationNode& node);
    // The split's shares in percent; [50, 50] without a readable list.
    static std::vector<std::int64_t> arms(const AutomationNode& node);
    // Where wires may start, in the order the card shows them.
    static std::vector<AutomationPort> ports(const AutomationNode& node);
    // The titles of the step's buttons.
    static std::vector<std::string> buttons(const AutomationNode& node);
};

struct AutomationChoices {
    // The buttons: the JSON list "messageButtons" when the key is there (even
    // when it reads as nothing), else the older comma lists.
    static std::vector<AutomationChoice> buttons(const AutomationMap& config);
    // The quick replies, likewise from "replyChoices" or "quickReplies".
    static std::vector<AutomationChoice> replies(const AutomationMap& config);
    // The buttons of every gallery card, card after card.
    static std::vector<AutomationChoice> galleryButtons(const AutomationMap& config);
    // The choices that route: buttons that open no address, every quick
    // reply, then gallery buttons that open no address.
    static std::vector<AutomationChoice> responses(const AutomationMap& config);
    // The port a choice leaves by: JSON-stored choices route by id, choices
    // still in the older comma form by title.
    static std::string port(const AutomationChoice& choice, const AutomationMap& config);
    // The config with new buttons and quick replies written in JSON form and
    // the branch table re-keyed, so wires drawn from older ports keep their
    // targets and wires of removed choices go.
    static AutomationMap updating(const AutomationMap& config, const std::vector<AutomationChoice>& buttons,
                                  const std::vector<AutomationChoice>& replies);
    // Choices from comma-separated titles: ids prefix_0, prefix_1, ...
    static std::vector<AutomationChoice> legacy(std::string_view text, std::string_view prefix);

    // A JSON list of choices; any fault gives the empty list.
    static std::vector<AutomationChoice> decode(std::string_view json);
    // The JSON text; "[]" when it cannot be written (text that is not UTF-8).
    static std::string encode(const std::vector<AutomationChoice>& choices);
    static std::string encode(const std::vector<AutomationGalleryCard>& cards);
    static std::string encode(const AutomationMap& exits);
};

}  // namespace tavik
