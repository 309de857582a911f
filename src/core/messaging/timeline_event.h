#pragma once
// One line of a lead's activity timeline: a row of the events table, a sent
// tracked link or its click, a tag on the person, or an automation run. The
// first twelve fields are fixed when the line is made; the rest are
// decorations that later passes of the timeline query fill in.
#include <optional>
#include <string>

namespace tavik {

struct TimelineEvent {
    std::string id;
    std::string kind;
    std::string title;
    std::optional<std::string> detail;
    std::optional<std::string> actorId;
    std::optional<std::string> actorKind;
    std::optional<std::string> refTable;
    std::optional<std::string> refId;
    double occurredAt = 0;
    std::string stamp;  // clock text of occurredAt
    double dayKey = 0;  // start of the local day of occurredAt
    std::string dayLabel;

    std::string thumbPath;
    std::string linkHost;
    std::string target;
    std::optional<std::string> captionOverride;
    std::string automation;
    std::optional<double> sinceCause;
    std::string actorName;
    std::string actorAvatar;
    std::string actorRole;
    std::string stageKey;
    std::string authorName;
    std::string providerName;

    bool operator==(const TimelineEvent&) const = default;
};

}  // namespace tavik
