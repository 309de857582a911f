#pragma once
// What the conversation column shows, worked out from the inbox model's
// published values: the flat lines (group headings and rows), the table's
// lines with their placeholder rows, the key of the view the lines belong
// to, how many placeholder rows fill an empty list, what a click on a row
// does, where the selection plate sits and what a row reads out.
//
// Lines hold row handles and one shared heading per group, never copies of
// row values, so a list of 100,000 conversations is rebuilt by copying
// handles. Main thread, like the model they read.
#include "core/messaging/inbox_grouping.h"
#include "core/messaging/inbox_priority_queue.h"
#include "core/messaging/os_segment.h"
#include "core/messaging/thread_row_model.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tavik {

class InboxModel;

// A group's heading as the list draws it.
struct InboxHeading {
    std::string id;
    std::string title;
    std::int64_t count = 0;
    std::optional<StageTone> tone;
    bool operator==(const InboxHeading&) const = default;
};

// One line of the list: a heading, a conversation or (in the table) a
// placeholder row.
struct InboxLine {
    enum class Kind { head, row, ghost };
    Kind kind = Kind::row;
    std::shared_ptr<const InboxHeading> head;
    bool collapsed = false;  // table lines only
    ThreadRowRef row;
    int ghost = 0;

    // The lazy list's identity: the row's id, or "head." and the group's id.
    std::string id() const;
    // The table's identity: "h:", "r:" or "g:" and the group id, row id or index.
    std::string tableId() const;
    bool sameIdentity(const InboxLine& other) const;
    // By value: rows by their records, headings by what they show.
    bool operator==(const InboxLine& other) const;
};
using InboxTableLine = InboxLine;

// The published values the column reads; borrowed from the model.
struct ThreadListView {
    std::int64_t revision = 0;
    OSSegment rowsSegment = OSSegment::all;
    std::string_view rowsQuery;
    InboxPriorityQueue rowsPriorityQueue = InboxPriorityQueue::all;
    const std::vector<InboxGroup>* groups = nullptr;
    const std::set<std::string>* collapsed = nullptr;
    const std::map<OSSegment, std::int64_t>* counts = nullptr;
    std::size_t rowCount = 0;
    bool filterOn = false;
    std::int64_t hiddenByFilter = 0;  // the segment's conversations before the filter

    static ThreadListView of(const InboxModel& model);
};

struct ThreadListGeometry {
    static constexpr double kRowHeight = 82;
    static constexpr double kGap = 3;
    static constexpr double kRowSpace = 85;
    static constexpr double kHeadingGuess = 30;
    static constexpr double kBottom = 12;
    static constexpr double kInset = 6;
    static constexpr int kPage = 40;
    static constexpr std::int64_t kTableAt = 200;
    static constexpr double kChangeSeconds = 0.18;
    static constexpr double kRefreshSeconds = 60;
};

// The flat lines and the table's lines, rebuilt only when what they are
// built from changed.
//
// A rebuild at agency scale touches each row handle once: a row that is
// still the same object at the same place (or the next one) is moved over
// from the previous lines, so only rows that changed cost a count of their
// handle; and the rebuild notes whether the lines kept their identities, so
// the table needs no comparison of its own. The previous lines are taken
// apart by the rebuild: whoever held them must take the new ones before
// looking at them again.
class ThreadListLines {
public:
    using Lines = std::vector<InboxLine>;

    const Lines& lines(const ThreadListView& view);
    // Shared, so the table holds the very list without copying it; with
    // placeholder rows (an empty list) a list of its own.
    const std::shared_ptr<const Lines>& tableLines(const ThreadListView& view, int ghosts);
    // The same number while the lines (and, for the table, its placeholder
    // rows) keep their identities in order.
    std::uint64_t shape() const { return shape_; }
    std::uint64_t tableShape() const { return tableShape_; }
    std::uint64_t rebuilds() const { return rebuilds_; }

private:
    std::string stamp_;
    std::set<std::string> collapsed_;
    std::shared_ptr<Lines> value_;
    std::shared_ptr<Lines> spare_;
    std::shared_ptr<const Lines> shared_;
    std::shared_ptr<const Lines> tableValue_;
    int tableGhosts_ = -1;
    std::uint64_t shape_ = 0;
    std::uint64_t tableShape_ = 0;
    std::uint64_t tableLinesShape_ = ~std::uint64_t(0);
    int tableShapeGhosts_ = -1;
    std::uint64_t rebuilds_ = 0;
};

struct ThreadListRules {
    // What stands in the column under the toolbar.
    enum class Content { list, searchEmpty, filterEmpty, priorityEmpty };
    static Content content(const ThreadListView& view);

    // Segment, search text and (in the priority segment) queue, joined by "|".
    static std::string linesKey(const ThreadListView& view);
    // Revision, segment, search text and queue, joined by "|".
    static std::string stamp(const ThreadListView& view);
    // Placeholder rows for an empty list of `height` points.
    static int ghostCount(const ThreadListView& view, double height);
    // The recycling table for large inboxes, or when the switch forces it.
    static bool usesTable(bool forced, const ThreadListView& view);
    // A heading line's height in the table: the measured header rounded up
    // (or the fallback when the measure is 1 point or less), plus the gap.
    static double headingLine(double measured, double fallback);

    // A click on a row: the command key (Ctrl here) wins over Shift.
    enum class Pick { toggleMark, markRange, select };
    static Pick pick(bool command, bool shift);
    // Runs a click on the model.
    static void pick(InboxModel& model, const std::string& id, bool command, bool shift);

    // Where the plate behind the open row goes: its offset from the top of
    // the rows and its line index; none when the open row is marked or not
    // among the first `shownLines` lines.
    struct PlateSpot {
        double y = 0;
        int index = 0;
        bool operator==(const PlateSpot&) const = default;
    };
    static std::optional<PlateSpot> plateSpot(const std::vector<InboxLine>& lines,
                                              const std::optional<std::string>& selectedId,
                                              const std::set<std::string>& marked, int shownLines, double headerH);

    static std::string accessibilityLabel(const ThreadRowModel& row);
    static std::string_view searchEmptyTitle(OSSegment rowsSegment);
    static std::string filterEmptyNote(std::int64_t hidden);

    static constexpr std::string_view kSearchEmptyNote = "Try a different name or message.";
    static constexpr std::string_view kFilterEmptyTitle = "Nothing matches this filter";
};

// "tavik.appkit.inboxList" in the preferences, read once per process: the
// table whatever the counts.
struct InboxTableSwitch {
    static constexpr const char* kKey = "tavik.appkit.inboxList";
    // Said once, in the program's log, when the switch is on.
    static constexpr const char* kForcedNote = "tavik.native: the inbox list always uses the table";
    static bool forced();
};

}  // namespace tavik
