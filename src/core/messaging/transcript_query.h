#pragma once
// The read side of a conversation pane: the newest messages of one thread,
// with the lead's stage changes and the line that tells how the lead came in,
// as one ordered list of display lines with day lines between the days. It
// also tells whether a batch of changed message keys belongs to a thread, and
// finds the workspace's tracked short link in a message text.
//
// `load` and `touches` block their caller while each statement runs on the
// database queue: call them from background work, never from that queue.
#include "core/messaging/stage_tone.h"
#include "core/messaging/transcript_message.h"

#include <sqlite3.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tavik {

class Clock;
class TavikDB;

// A colour that follows the look: one sRGB value for light, one for dark.
struct TranscriptTint {
    StageRgb light;
    StageRgb dark;
    bool operator==(const TranscriptTint&) const = default;
};

// One display line of a conversation.
struct TranscriptItem {
    // A day separator.
    struct Day {
        std::string label;
        bool operator==(const Day&) const = default;
    };
    // A system message, a stage change or the lead's source line.
    struct System {
        std::string text;
        std::string stamp;  // short time (or date) text beside the line
        std::string glyph;  // an icon catalogue artwork name or a system symbol name
        TranscriptTint tint;
        bool operator==(const System&) const = default;
    };
    using Body = std::variant<Day, System, TranscriptMessage>;

    // Unique within a page: "msg_", "sys_", "evt_", "origin_" or "day_" and
    // the id of what the line comes from.
    std::string id;
    double at = 0;  // seconds since 1970; the order of the lines
    Body body;

    bool operator==(const TranscriptItem&) const = default;

    const TranscriptMessage* message() const { return std::get_if<TranscriptMessage>(&body); }
    const System* system() const { return std::get_if<System>(&body); }
    const Day* day() const { return std::get_if<Day>(&body); }
};

// How a lead came in, as the leads desk words it. Empty until the leads desk
// installs it; while empty a conversation shows no source line.
struct LeadSource {
    struct Line {
        std::string text;
        std::string glyph;
        TranscriptTint tint;
    };
    // (people.source, people.source_detail) -> the line, or nothing for an
    // unknown or empty source.
    std::function<std::optional<Line>(const std::string& source, const std::string& detail)> line;
    // (first-seen time, fallback time) -> the date text beside the line.
    std::function<std::string(double firstSeen, double fallback)> stamp;

    static void install(LeadSource source);
    static LeadSource installed();
};

// The tracked short links, as the links store answers for them. Empty until
// the links room installs it; while empty no message carries a slug or a card.
struct TranscriptLinks {
    // What a slug resolves to.
    struct Card {
        LinkCardSpec spec;
        std::string imagePath;  // the stored card image
        std::string url;        // the short-link base, "/" and the slug
    };
    // Whether an address is one of the workspace's short links.
    std::function<bool(const std::string& url)> isOurs;
    // The card of each slug that names a personal short link of a tracked
    // link still among the newest ones; slugs without one are left out.
    std::function<std::vector<std::pair<std::string, Card>>(TavikDB& db, const std::vector<std::string>& slugs)> cards;

    static void install(TranscriptLinks links);
    static TranscriptLinks installed();
};

// The two texts of times in a conversation: "h:mm a" clock stamps and day
// lines ("Today", "Yesterday", else "EEEE, d MMMM" upper-cased), in one zone
// and locale, with "today" from a clock.
class TranscriptTimes {
public:
    // `zone` an IANA id and `locale` an ICU id; empty means the system's.
    TranscriptTimes(const std::string& zone, const std::string& locale, const Clock& clock);
    ~TranscriptTimes();
    TranscriptTimes(const TranscriptTimes&) = delete;
    TranscriptTimes& operator=(const TranscriptTimes&) = delete;

    // The program's: system zone, locale and clock.
    static TranscriptTimes& shared();

    double now() const;
    std::string clock(double at) const;
    double dayStart(double at) const;
    // The start of the next day (infinity when it cannot be worked out).
    double nextDayStart(double at) const;
    std::string dayLabel(double at) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

class TranscriptQuery {
public:
    TranscriptQuery() = delete;

    struct Page {
        std::vector<TranscriptItem> items;
        int older = 0;  // messages of the thread older than the window
        bool operator==(const Page&) const = default;
    };

    // The newest `window` messages of the thread as display lines. A window
    // of INT_MAX reads every message. An unopened store gives an empty page.
    static Page load(TavikDB& db, const std::string& personId, const std::string& threadId, int window,
                     const TranscriptTimes& times = TranscriptTimes::shared());

    // Whether any of the changed message keys belongs to the thread: a
    // thread-wide key of this thread at once, message ids by a query in
    // chunks of at most 200, stopping at the first hit. Errs on the side of
    // true when a statement fails. On an open handle (inside a read):
    static bool touches(sqlite3* db, const std::string& threadId, const std::vector<std::string>& messageKeys);
    // The same in a database read; false when the store is not open.
    static bool touches(TavikDB& db, const std::string& threadId, const std::vector<std::string>& messageKeys);

    // The slug of the first tracked short link in the text, or empty.
    static std::string trackedSlug(const std::string& text);

    // The quoted-side of each reply, from texts earlier lines sent (items in
    // order).
    static std::vector<TranscriptItem> resolveReplies(std::vector<TranscriptItem> items);

    // Chunk size of `touches`.
    static constexpr std::size_t kTouchChunk = 200;
};

}  // namespace tavik
