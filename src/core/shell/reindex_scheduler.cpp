#include "core/shell/reindex_scheduler.h"

#include "core/health/health_log.h"
#include "core/util/serial_queue.h"

#include <cstdint>

namespace tavik {

struct ReindexScheduler::State {
    DelayScheduler& scheduler;
    Background background;
    std::unique_ptr<SerialQueue> ownQueue;
    std::function<void()> noteLocalChange;
    Gather gather;
    std::uint64_t generation = 0;
    int runs = 0;
    Outcome last = Outcome::none;
    bool notedMissingIndex = false;

    explicit State(DelayScheduler& s) : scheduler(s) {}

    void run() {
        ++runs;
        auto rebuild = gather ? gather() : std::function<void()>();
        if (!rebuild) {
            last = Outcome::noIndex;
            if (!notedMissingIndex) {
                notedMissingIndex = true;
                HealthLog::shared().note("knowledge", "There is no knowledge index yet; reindexing does nothing.",
                                         false);
            }
            return;
        }
        last = Outcome::rebuilt;
        if (background) {
            background(std::move(rebuild));
            return;
        }
        if (!ownQueue) ownQueue = std::make_unique<SerialQueue>("tavik.reindex");
        ownQueue->async(std::move(rebuild));
    }
};

ReindexScheduler::ReindexScheduler(DelayScheduler& scheduler, Background background)
    : state_(std::make_shared<State>(scheduler)) {
    state_->background = std::move(background);
}

ReindexScheduler::~ReindexScheduler() = default;

void ReindexScheduler::setNoteLocalChange(std::function<void()> hook) { state_->noteLocalChange = std::move(hook); }

void ReindexScheduler::setGather(Gather gather) { state_->gather = std::move(gather); }

void ReindexScheduler::scheduleReindex(double seconds) {
    if (state_->noteLocalChange) state_->noteLocalChange();
    const auto generation = ++state_->generation;
    std::weak_ptr<State> weak = state_;
    state_->scheduler.after(seconds, [weak, generation] {
        auto state = weak.lock();
        if (!state || state->generation != generation) return;
        state->run();
    });
}

int ReindexScheduler::runs() const { return state_->runs; }

ReindexScheduler::Outcome ReindexScheduler::lastOutcome() const { return state_->last; }

}  // namespace tavik
