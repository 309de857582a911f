#include "core/messaging/thread_list_lines.h"

#include "core/messaging/inbox_model.h"
#include "core/platform/preferences.h"
#include "core/platform/system_log.h"

#include <algorithm>
#include <cmath>

namespace tavik {

std::string InboxLine::id() const {
    switch (kind) {
        case Kind::head:
            return "head." + head->id;
        case Kind::row:
            return row->id;
        case Kind::ghost:
            return "ghost." + std::to_string(ghost);
    }
    return {};
}

std::string InboxLine::tableId() const {
    switch (kind) {
        case Kind::head:
            return "h:" + head->id;
        case Kind::row:
            return "r:" + row->id;
        case Kind::ghost:
            return "g:" + std::to_string(ghost);
    }
    return {};
}

bool InboxLine::sameIdentity(const InboxLine& other) const {
    if (kind != other.kind) return false;
    switch (kind) {
        case Kind::head:
            return head->id == other.head->id;
        case Kind::row:
            return row == other.row || row->id == other.row->id;
        case Kind::ghost:
            return ghost == other.ghost;
    }
    return false;
}

bool InboxLine::operator==(const InboxLine& other) const {
    if (kind != other.kind) return false;
    switch (kind) {
        case Kind::head:
            return collapsed == other.collapsed && (head == other.head || *head == *other.head);
        case Kind::row:
            return row == other.row || *row == *other.row;
        case Kind::ghost:
            return ghost == other.ghost;
    }
    return false;
}

ThreadListView ThreadListView::of(const InboxModel& model) {
    ThreadListView v;
    v.revision = model.revision();
    v.rowsSegment = model.rowsSegment();
    v.rowsQuery = model.rowsQuery();
    v.rowsPriorityQueue = model.rowsPriorityQueue();
    v.groups = &model.groups();
    v.collapsed = &model.collapsed.get();
    v.counts = &model.counts();
    v.rowCount = model.rows().size();
    v.filterOn = model.filter().isOn();
    v.hiddenByFilter = model.facets().total;
    return v;
}

namespace {

const std::vector<InboxGroup>& threadListGroups(const ThreadListView& v) {
    static const std::vector<InboxGroup> none;
    return v.groups ? *v.groups : none;
}

const std::set<std::string>& threadListCollapsed(const ThreadListView& v) {
    static const std::set<std::string> none;
    return v.collapsed ? *v.collapsed : none;
}

}  // namespace

const std::vector<InboxLine>& ThreadListLines::lines(const ThreadListView& view) {
    static const Lines none;
    std::string stamp = ThreadListRules::stamp(view);
    const auto& collapsed = threadListCollapsed(view);
    if (value_ && stamp == stamp_ && collapsed == collapsed_) return *value_;

    // The previous lines give up the handles that are still in place.
    std::shared_ptr<Lines> old = std::move(value_);
    Lines* was = old.get();
    const std::size_t n = was ? was->size() : 0;
    std::size_t j = 0;
    bool same = was != nullptr;
    std::size_t size = 0;
    for (const auto& g : threadListGroups(view)) size += 1 + (collapsed.count(g.id) ? 0 : g.rows.size());
    // The lines before the previous ones lend their memory once nobody holds
    // them: 100,000 fresh lines a publish would cost their pages every time.
    std::shared_ptr<Lines> out;
    if (spare_ && spare_.use_count() == 1) {
        out = std::move(spare_);
        out->clear();
    } else {
        out = std::make_shared<Lines>();
    }
    out->reserve(size);

    for (const auto& g : threadListGroups(view)) {
        const bool shut = collapsed.count(g.id) > 0;
        if (!g.title.empty()) {
            InboxHeading heading{g.id, g.title, std::int64_t(g.rows.size()), g.tone};
            InboxLine head;
            head.kind = InboxLine::Kind::head;
            head.collapsed = shut;
            if (j < n && (*was)[j].kind == InboxLine::Kind::head && (*was)[j].head->id == g.id) {
                head.head = *(*was)[j].head == heading ? std::move((*was)[j].head)
                                                       : std::make_shared<const InboxHeading>(std::move(heading));
                same = same && j == out->size();
                ++j;
            } else {
                head.head = std::make_shared<const InboxHeading>(std::move(heading));
                same = false;
            }
            out->push_back(std::move(head));
        }
        if (shut) continue;
        for (const auto& r : g.rows) {
            InboxLine line;
            const std::size_t at = out->size();
            const auto rowAt = [&](std::size_t k) -> ThreadRowRef* {
                return k < n && (*was)[k].kind == InboxLine::Kind::row ? &(*was)[k].row : nullptr;
            };
            ThreadRowRef* here = rowAt(j);
            ThreadRowRef* next = rowAt(j + 1);
            if (here && here->get() == r.get()) {
                line.row = std::move(*here);  // the very row, in place
                same = same && j == at;
                ++j;
            } else if (here && *here && (*here)->id == r->id) {
                line.row = r;  // the same conversation, changed
                same = same && j == at;
                ++j;
            } else if (next && next->get() == r.get()) {
                line.row = std::move(*next);  // the row before it left
                same = false;
                j += 2;
            } else {
                line.row = r;
                same = false;
            }
            out->push_back(std::move(line));
        }
    }
    if (same && out->size() != n) same = false;
    if (!same) ++shape_;
    stamp_ = std::move(stamp);
    collapsed_ = collapsed;
    spare_ = std::move(old);
    value_ = std::move(out);
    shared_ = value_;
    tableGhosts_ = -1;
    tableValue_.reset();
    ++rebuilds_;
    return value_ ? *value_ : none;
}

const std::shared_ptr<const std::vector<InboxTableLine>>& ThreadListLines::tableLines(const ThreadListView& view,
                                                                                      int ghosts) {
    lines(view);
    ghosts = std::max(ghosts, 0);
    if (shape_ != tableLinesShape_ || ghosts != tableShapeGhosts_) {
        ++tableShape_;
        tableLinesShape_ = shape_;
        tableShapeGhosts_ = ghosts;
    }
    if (ghosts == 0) return shared_;
    if (ghosts == tableGhosts_ && tableValue_) return tableValue_;
    // Placeholder rows only stand in an empty list: a copy of its headings.
    auto out = std::make_shared<Lines>(*value_);
    for (int i = 0; i < ghosts; ++i) {
        InboxTableLine g;
        g.kind = InboxLine::Kind::ghost;
        g.ghost = i;
        out->push_back(std::move(g));
    }
    tableValue_ = std::move(out);
    tableGhosts_ = ghosts;
    return tableValue_;
}

ThreadListRules::Content ThreadListRules::content(const ThreadListView& view) {
    if (view.rowCount > 0) return Content::list;
    if (!view.rowsQuery.empty()) return Content::searchEmpty;
    if (view.filterOn) return Content::filterEmpty;
    if (view.rowsSegment == OSSegment::priority) return Content::priorityEmpty;
    return Content::list;
}

std::string ThreadListRules::linesKey(const ThreadListView& view) {
    std::string key(OSSegments::raw(view.rowsSegment));
    key += '|';
    key += view.rowsQuery;
    key += '|';
    if (view.rowsSegment == OSSegment::priority) key += InboxPriorityQueues::id(view.rowsPriorityQueue);
    return key;
}

std::string ThreadListRules::stamp(const ThreadListView& view) {
    std::string s = std::to_string(view.revision);
    s += '|';
    s += OSSegments::raw(view.rowsSegment);
    s += '|';
    s += view.rowsQuery;
    s += '|';
    s += InboxPriorityQueues::id(view.rowsPriorityQueue);
    return s;
}

int ThreadListRules::ghostCount(const ThreadListView& view, double height) {
    if (view.rowCount > 0 || !view.rowsQuery.empty() || view.filterOn) return 0;
    double taken = 0;
    const auto& collapsed = threadListCollapsed(view);
    for (const auto& g : threadListGroups(view)) {
        if (!g.title.empty()) taken += ThreadListGeometry::kHeadingGuess;
        if (!collapsed.count(g.id)) taken += ThreadListGeometry::kRowSpace * double(g.rows.size());
    }
    const double n = std::floor((height - ThreadListGeometry::kBottom - taken) / ThreadListGeometry::kRowSpace);
    return n > 0 ? int(n) : 0;
}

bool ThreadListRules::usesTable(bool forced, const ThreadListView& view) {
    if (forced) return true;
    std::int64_t largest = 0;
    if (!view.counts || view.counts->empty()) {
        largest = std::int64_t(view.rowCount);
    } else {
        for (const auto& [segment, n] : *view.counts) largest = std::max(largest, n);
    }
    return largest >= ThreadListGeometry::kTableAt;
}

double ThreadListRules::headingLine(double measured, double fallback) {
    const double h = measured > 1 ? std::ceil(measured) : fallback;
    return h + ThreadListGeometry::kGap;
}

ThreadListRules::Pick ThreadListRules::pick(bool command, bool shift) {
    if (command) return Pick::toggleMark;
    if (shift) return Pick::markRange;
    return Pick::select;
}

void ThreadListRules::pick(InboxModel& model, const std::string& id, bool command, bool shift) {
    switch (pick(command, shift)) {
        case Pick::toggleMark:
            model.toggleMark(id);
            return;
        case Pick::markRange:
            model.markRange(id);
            return;
        case Pick::select:
            // Marks and the range anchor go first, announced even when
            // there were none, then the row opens.
            model.clearMarks();
            model.setSelectedId(id);
            return;
    }
}

std::optional<ThreadListRules::PlateSpot> ThreadListRules::plateSpot(const std::vector<InboxLine>& lines,
                                                                     const std::optional<std::string>& selectedId,
                                                                     const std::set<std::string>& marked,
                                                                     int shownLines, double headerH) {
    if (!selectedId || marked.count(*selectedId)) return std::nullopt;
    double y = 0;
    const int n = std::min<int>(shownLines, int(lines.size()));
    for (int i = 0; i < n; ++i) {
        const auto& line = lines[std::size_t(i)];
        if (line.kind == InboxLine::Kind::row) {
            if (line.row->id == *selectedId) return PlateSpot{y, i};
            y += ThreadListGeometry::kRowSpace;
        } else if (line.kind == InboxLine::Kind::head) {
            y += headerH + ThreadListGeometry::kGap;
        }
    }
    return std::nullopt;
}

std::string ThreadListRules::accessibilityLabel(const ThreadRowModel& row) {
    std::string label = row.unnamed() ? "Instagram contact" : row.displayName;
    label += ", ";
    label += row.preview;
    if (row.priorityContext) label += ", " + row.priorityContext->explanation;
    if (row.outbound && row.latestReadAt) label += ". Read your latest message.";
    if (row.ownership) label += ", " + row.ownership->detail;
    return label;
}

std::string_view ThreadListRules::searchEmptyTitle(OSSegment rowsSegment) {
    return rowsSegment == OSSegment::priority ? "No matches in this queue" : "No threads match";
}

std::string ThreadListRules::filterEmptyNote(std::int64_t hidden) {
    return std::to_string(hidden) + " threads are hidden.";
}

bool InboxTableSwitch::forced() {
    static const bool on = [] {
        const bool value = Preferences::standard().boolean(kKey, false);
        if (value) systemLog(kForcedNote);
        return value;
    }();
    return on;
}

}  // namespace tavik
