#include "core/shell/room_warmup.h"

#include "core/shell/shell_model.h"

namespace tavik {

RoomWarmup::RoomWarmup(Boot& boot, ShellModel& shell, DelayScheduler& scheduler, Hooks hooks)
    : boot_(boot), shell_(shell), scheduler_(scheduler), hooks_(std::move(hooks)) {}

RoomWarmup::~RoomWarmup() = default;

void RoomWarmup::warmTheApp() {
    readOffMain(hooks_.readIndexStats, Boot::Phase::index);
    MainThread::post(guard_, [this] {
        boot_.complete(Boot::Phase::library);
        boot_.complete(Boot::Phase::people);
    });
    readOffMain(hooks_.readBrain, Boot::Phase::brain);
    scheduler_.after(kStartDelay, [this, alive = guard_.watch()] {
        if (alive.expired()) return;
        // Built while hidden, so the settings step only has to show it.
        shell_.settingsMounted.set(true);
        warmRooms();
    });
}

// The index reads share one worker, as the index serialises its reads anyway;
// the phase is reported back on the main thread.
void RoomWarmup::readOffMain(std::function<void()> read, Boot::Phase phase) {
    auto report = [this, phase] { boot_.complete(phase); };
    if (!read) {
        MainThread::post(guard_, std::move(report));
        return;
    }
    if (!indexReads_) indexReads_.emplace("tavik.warmup.index");
    indexReads_->async([read = std::move(read), report = std::move(report), alive = guard_.watch()]() mutable {
        read();
        MainThread::post([alive, report = std::move(report)] {
            if (!alive.expired()) report();
        });
    });
}

void RoomWarmup::warmRooms() {
    ShellModel::roomWarmupActive = true;
    started_ = true;
    savedSection_ = shell_.osSection.get();

    steps_.push_back({[this] {
                          if (hooks_.refreshSettingsInfo) hooks_.refreshSettingsInfo();
                          shell_.setSettingsOpen(true);
                      },
                      [this] { shell_.setSettingsOpen(false); }, kSettingsHold});
    for (auto world : kWorlds) {
        if (world == savedSection_) continue;
        steps_.push_back({[this, key = std::string(world)] { shell_.osSection.set(key); }, [] {}, kWorldHold});
    }
    steps_.push_back({[this] {
                          shell_.osSection.set("ask");
                          shell_.raiseWorld(ShellModel::World::os);
                      },
                      [this] { shell_.osSection.set(savedSection_); }, kAskHold});
    steps_.push_back(
        {[this] { shell_.paletteOpen.set(true); }, [this] { shell_.paletteOpen.set(false); }, kPaletteHold});

    boot_.onReady([this, alive = guard_.watch()] {
        if (!alive.expired()) stop();
    });
    run(0);
}

void RoomWarmup::run(std::size_t index) {
    if (cancelled_) return;
    if (boot_.ready.get()) {
        stop();
        return;
    }
    if (index >= steps_.size()) {
        if (hooks_.sealRowHeights) hooks_.sealRowHeights();
        stop();
        scheduler_.after(kWorldsPhaseDelay, [this, alive = guard_.watch()] {
            if (!alive.expired()) boot_.complete(Boot::Phase::worlds);
        });
        return;
    }
    const Step& step = steps_[index];
    step.mount();
    scheduler_.after(step.hold, [this, index, alive = guard_.watch()] {
        if (alive.expired()) return;
        if (cancelled_ || boot_.ready.get()) {
            stop();
            return;
        }
        steps_[index].unmount();
        scheduler_.after(kGap, [this, index, alive = guard_.watch()] {
            if (!alive.expired()) run(index + 1);
        });
    });
}

void RoomWarmup::stop() {
    if (cancelled_) return;
    cancelled_ = true;
    shell_.setSettingsOpen(false);
    shell_.paletteOpen.set(false);
    shell_.osSection.set(savedSection_);
    ShellModel::roomWarmupActive = false;
}

}  // namespace tavik
