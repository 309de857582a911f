#pragma once
// The timeline query's link lines: tracked links really sent in a message and
// their clicks, with video titles and thumbnails. Internal to the query.
#include "core/messaging/timeline_event.h"

#include <deque>
#include <string>

namespace tavik {

class TavikDB;
class TimeFormat;

struct TimelineLinks {
    TimelineLinks() = delete;

    // A line with its time texts set and every decoration empty.
    static TimelineEvent made(std::string id, std::string kind, std::string title, double at, const TimeFormat& format);
    // Appends all sends, then all clicks.
    static void load(TavikDB& db, const std::string& person, const TimeFormat& format, std::deque<TimelineEvent>& out);
};

}  // namespace tavik
