#pragma once
// The model behind one lead's activity timeline: every event the workspace
// database knows for the person, how many each filter admits, the overview
// figures and first-contact line, and the displayed list for the active
// filter (a header before each day's events, one line per event, and where
// the vertical spine continues). While observing, every change batch that
// touches one of the timeline's tables reloads it in full.
//
// Used on the main thread only; a load waits for the database's queue. The
// model lives in a shared_ptr (make it with `create`): the change handler
// holds it weakly, so a batch delivered while the model is destroyed finds
// nothing to reload.
#include "core/leads/timeline_filter.h"
#include "core/messaging/timeline_event.h"
#include "core/store/tavik_db.h"
#include "core/util/subscription.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tavik {

class TimeFormat;

// A day header: the day's label, its key (start of the local day) and how
// many of the listed events fall on it.
struct TimelineDay {
    std::string label;
    double key = 0;
    int count = 0;
    bool operator==(const TimelineDay&) const = default;
};

struct TimelineItem {
    using Day = TimelineDay;

    // An event's id, or "day_<day key>_<filter label>" for a header.
    std::string id;
    // Events are shared with the loaded list, not copied per rebuild.
    std::variant<Day, std::shared_ptr<const TimelineEvent>> body;
    bool spineAbove = false;
    bool spineBelow = false;
    double dayKey = 0;

    const Day* day() const { return std::get_if<Day>(&body); }
    const TimelineEvent* event() const {
        const auto* shared = std::get_if<std::shared_ptr<const TimelineEvent>>(&body);
        return shared ? shared->get() : nullptr;
    }
};

class TimelineModel : public std::enable_shared_from_this<TimelineModel> {
    struct Private {};

public:
    struct Env {
        TavikDB& db;
        const TimeFormat& format;
    };
    // The program's database and time format.
    static Env app();
    static std::shared_ptr<TimelineModel> create(Env env = app());

    TimelineModel(Private, Env env);
    ~TimelineModel();
    TimelineModel(const TimelineModel&) = delete;
    TimelineModel& operator=(const TimelineModel&) = delete;

    // Loads the person's timeline and rebuilds the list; keeps the filter.
    void load(const std::string& person, const std::string& name);

    const std::vector<TimelineItem>& items() const { return items_; }
    // One entry per filter after a load.
    const std::map<TimelineFilter, int>& counts() const { return counts_; }
    int total() const { return total_; }
    const std::optional<std::string>& contact() const { return contact_; }
    // Tracked sends, tracked clicks, calls booked.
    const std::array<int, 3>& overviewCounts() const { return overviewCounts_; }
    TimelineFilter filter() const { return filter_; }
    // Rebuilds the list from the loaded events, without the database.
    void setFilter(TimelineFilter filter);
    const std::string& person() const { return person_; }

    // Reloads on every change batch touching the timeline's tables; a second
    // start does nothing. A reload already posted when observing stops is
    // dropped.
    void startObserving();
    void stopObserving();
    bool isObserving() const { return static_cast<bool>(observation_); }

    // Told on the main thread after every published change (a load or a
    // filter change), while the subscription lasts.
    [[nodiscard]] Subscription observe(std::function<void()> changed);

    // Whether a batch touches one of the tables the timeline is made from.
    static bool touchesTimeline(const std::vector<TavikDB::Change>& batch);

private:
    void rebuild();

    Env env_;
    std::vector<TimelineItem> items_;
    std::map<TimelineFilter, int> counts_;
    int total_ = 0;
    std::optional<std::string> contact_;
    std::array<int, 3> overviewCounts_{0, 0, 0};
    TimelineFilter filter_ = TimelineFilter::all;

    std::shared_ptr<const std::vector<TimelineEvent>> loaded_ = std::make_shared<std::vector<TimelineEvent>>();
    std::string person_;
    std::string name_;
    Subscription observation_;
    Subscribers<> observers_;
};

}  // namespace tavik
