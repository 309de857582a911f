#pragma once
// Everything the workspace database knows about one lead, as one list of
// timeline lines in story order (oldest first): its events (payments only
// once verified), the tracked links really sent to it and their clicks, its
// tags and its automation runs, with team-member names, stage labels and
// captions, provider names, video titles and the closer in charge resolved.
// Every read is a separate synchronous read on the database queue; never call
// it from that queue.
#include "core/messaging/timeline_event.h"

#include <optional>
#include <string>
#include <vector>

namespace tavik {

class TavikDB;
class TimeFormat;

class TimelineQuery {
public:
    TimelineQuery() = delete;

    static std::vector<TimelineEvent> load(TavikDB& db, const std::string& person, const TimeFormat& format);
    // Who sent the first recorded message of the person's threads; absent
    // when there is none.
    static std::optional<std::string> firstContact(TavikDB& db, const std::string& person);

    // The YouTube video id in an address (watch, short link, shorts, embed,
    // live); absent for anything else.
    static std::optional<std::string> youTubeID(const std::string& address);
    // The address's host without a leading "www."; empty when it has none.
    // An address without a scheme has no host.
    static std::string host(const std::string& address);

    static constexpr const char* kTeamFirst = "Your team sent the first recorded message.";
    static constexpr const char* kLeadFirst = "The lead sent the first recorded message.";
};

}  // namespace tavik
