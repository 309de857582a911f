#include "core/leads/timeline_model.h"

#include "core/leads/timeline_facts.h"
#include "core/messaging/timeline_query.h"
#include "core/platform/time_format.h"
#include "core/util/main_thread.h"

#include <charconv>
#include <string_view>
#include <unordered_map>

namespace tavik {
namespace {

// The tables a timeline line is made from; a change anywhere else (calls,
// summaries, ...) leaves the timeline as it is.
constexpr std::string_view kTimelineTables[] = {"events", "link_sends", "link_clicks",    "person_tags",
                                                "tags",   "messages",   "threads",        "team",
                                                "links",  "payments",   "automation_runs"};

// The day key as the shortest text that reads back as the same double, with
// a fractional part always ("1700000000.0").
std::string dayKeyText(double key) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, key);
    std::string text(buffer, ec == std::errc() ? end : buffer);
    if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
    return text;
}

}  // namespace

TimelineModel::Env TimelineModel::app() { return {TavikDB::shared(), TimeFormat::shared()}; }

std::shared_ptr<TimelineModel> TimelineModel::create(Env env) {
    return std::make_shared<TimelineModel>(Private{}, env);
}

TimelineModel::TimelineModel(Private, Env env) : env_(env) {}

// Cancelling waits for a handler running on the database's queue, so no
// delivery outlives the model's members.
TimelineModel::~TimelineModel() { observation_.cancel(); }

bool TimelineModel::touchesTimeline(const std::vector<TavikDB::Change>& batch) {
    for (const TavikDB::Change& change : batch) {
        for (std::string_view table : kTimelineTables) {
            if (change.table == table) return true;
        }
    }
    return false;
}

void TimelineModel::load(const std::string& person, const std::string& name) {
    person_ = person;
    name_ = name;
    loaded_ = std::make_shared<const std::vector<TimelineEvent>>(TimelineQuery::load(env_.db, person, env_.format));
    contact_ = TimelineQuery::firstContact(env_.db, person);
    total_ = static_cast<int>(loaded_->size());
    counts_.clear();
    for (TimelineFilter f : TimelineFilter::allCases()) {
        int n = 0;
        for (const TimelineEvent& e : *loaded_) n += f.admits(e) ? 1 : 0;
        counts_[f] = n;
    }
    overviewCounts_ = TimelineFacts::counts(*loaded_);
    rebuild();
}

void TimelineModel::setFilter(TimelineFilter filter) {
    filter_ = filter;
    rebuild();
}

void TimelineModel::rebuild() {
    std::vector<const TimelineEvent*> visible;
    visible.reserve(loaded_->size());
    for (const TimelineEvent& e : *loaded_) {
        if (filter_.admits(e)) visible.push_back(&e);
    }
    std::unordered_map<double, int> perDay;
    for (const TimelineEvent* e : visible) ++perDay[e->dayKey];

    const std::string label = filter_.label();
    std::vector<TimelineItem> out;
    out.reserve(visible.size() * 2);
    const std::size_t n = visible.size();
    for (std::size_t i = 0; i < n; ++i) {
        const TimelineEvent& e = *visible[i];
        if (i == 0 || e.dayKey != visible[i - 1]->dayKey) {
            const auto count = perDay.find(e.dayKey);
            TimelineItem header;
            header.id = "day_" + dayKeyText(e.dayKey) + "_" + label;
            header.body = TimelineItem::Day{e.dayLabel, e.dayKey, count == perDay.end() ? 0 : count->second};
            header.spineAbove = i > 0;
            header.spineBelow = true;
            header.dayKey = e.dayKey;
            out.push_back(std::move(header));
        }
        TimelineItem line;
        line.id = e.id;
        line.body = std::shared_ptr<const TimelineEvent>(loaded_, &e);
        line.spineAbove = i > 0;
        line.spineBelow = i + 1 < n;
        line.dayKey = e.dayKey;
        out.push_back(std::move(line));
    }
    items_ = std::move(out);
    observers_.notify();
}

void TimelineModel::startObserving() {
    if (observation_) return;
    // The handler runs on the database's queue and only posts: the model is
    // held weakly there, and whether observing still holds is asked on the
    // main thread when the reload's turn comes.
    std::weak_ptr<TimelineModel> weak = weak_from_this();
    observation_ = env_.db.observe([weak](const std::vector<TavikDB::Change>& batch) {
        if (!touchesTimeline(batch)) return;
        MainThread::post([weak] {
            const std::shared_ptr<TimelineModel> model = weak.lock();
            if (!model || !model->observation_) return;
            model->load(model->person_, model->name_);
        });
    });
}

void TimelineModel::stopObserving() { observation_.cancel(); }

Subscription TimelineModel::observe(std::function<void()> changed) { return observers_.add(std::move(changed)); }

}  // namespace tavik
