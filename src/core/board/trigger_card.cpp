#include "core/board/trigger_card.h"

#include "core/board/step_card_geometry.h"

#include <array>
#include <string_view>

namespace tavik {

namespace {

struct KnownKind {
    std::string_view kind;
    std::string_view title;
    std::string_view subtitle;
};

constexpr std::array<KnownKind, 6> kFixedKinds{{
    {"comment", "User comments on your Post or Reel", "Post or Reel Comments"},
    {"dm_keyword", "User sends you a DM", "DM Keywords"},
    {"first_dm", "User messages you for the first time", "First Message"},
    {"story_reply", "User replies to your Story", "Story Replies"},
    {"story_mention", "User mentions you in a Story", "Story Mentions"},
    {"fallback", "Any DM no other rule took", "Default Reply"},
}};

std::string_view trimSpacesAndTabs(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

}  // namespace

TriggerCard::Heading TriggerCard::heading(const nlohmann::json& data) {
    const std::string kind = StepData::text(data, "triggerKind");
    for (const auto& known : kFixedKinds)
        if (kind == known.kind) return {std::string(known.title), std::string(known.subtitle)};
    // Hand-sent and scheduled automations name themselves in "text".
    if (kind == "broadcast") return {"Sent by hand to an audience", StepData::text(data, "text", "Broadcast")};
    if (kind == "schedule") return {"Runs on a schedule", StepData::text(data, "text", "Schedule")};
    return {StepData::text(data, "text", "Something happens"), StepData::text(data, "title")};
}

std::optional<std::string> TriggerCard::keywordLabel(const nlohmann::json& data) {
    const std::string words = StepData::text(data, "words");
    const std::string_view trimmed = trimSpacesAndTabs(words);
    if (trimmed.empty()) return std::nullopt;
    return "\u201C" + std::string(trimmed) + "\u201D";
}

std::string TriggerCard::addLabel(const nlohmann::json& data) {
    const long long more = StepData::count(data, "moreCount", 0);
    if (more < 1) return "New Trigger";
    return std::to_string(more) + " more trigger" + (more == 1 ? "" : "s") + " \u00B7 Add another";
}

CardRect TriggerCard::addBox(double w) { return {24.5, 198.5, w - 49, 44}; }

CardRect TriggerCard::addHit(double w) { return {24, 198, w - 48, 45}; }

CardRect TriggerCard::keywordChip(double w, double labelW) {
    const double c = labelW + 22;
    return {w - 36 - c, 137, c, 36};
}

}  // namespace tavik
