#pragma once
// The debounced knowledge reindex that every document store asks for after it
// saves: a request replaces the one still waiting, so only the last request of
// a burst runs, `seconds` after it was made. A generation counter stands in
// for cancelling the waiting work: each request bumps it and waiting work
// that finds a newer generation does nothing.
//
// The run gathers the documents on the main thread (the `gather` hook) and
// hands the rebuild it answers to a background runner. Until the knowledge
// index exists nobody installs `gather`; a run then records `noIndex` and
// notes once in the health log that there is no index to rebuild.
//
// Main thread only, except the rebuild itself.
#include "core/util/delay_scheduler.h"

#include <functional>
#include <memory>

namespace tavik {

class ReindexScheduler {
public:
    // Gathers on the main thread and answers the rebuild to run off it.
    using Gather = std::function<std::function<void()>()>;
    // Runs a rebuild off the main thread.
    using Background = std::function<void(std::function<void()>)>;
    enum class Outcome { none, noIndex, rebuilt };

    // Without `background`, rebuilds run one at a time on a queue of the
    // scheduler's own.
    explicit ReindexScheduler(DelayScheduler& scheduler, Background background = {});
    ~ReindexScheduler();
    ReindexScheduler(const ReindexScheduler&) = delete;
    ReindexScheduler& operator=(const ReindexScheduler&) = delete;

    // Told first on every request: the knowledge sync stamps a local change.
    void setNoteLocalChange(std::function<void()> hook);
    void setGather(Gather gather);

    void scheduleReindex(double seconds);

    // How many reindex runs happened, and what the latest one did.
    int runs() const;
    Outcome lastOutcome() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace tavik
