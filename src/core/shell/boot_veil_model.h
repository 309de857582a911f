#pragma once
// What the launch veil does over time: it waits, brings up a loading mark
// when the launch takes longer than 0.18 s, and once the launch is ready it
// fades out and lifts itself, or hands over to the inbox's own reveal, or
// stays (held for a demonstration). The veil view draws what this decides.
#include "core/util/observed.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tavik {

class DelayScheduler;

class BootVeilModel {
public:
    struct Inputs {
        bool hold = false;
        double exitSlowMo = 1;
        bool showsWorkspace = true;  // the workspace, not onboarding, follows
        std::string selection;       // the world the workspace opens on
        bool reduceMotion = false;
    };
    static constexpr double kIndicatorDelay = 0.18;

    BootVeilModel(DelayScheduler& scheduler, Inputs inputs);

    // The veil is transparent (the inbox's reveal draws the arrival).
    bool transparent() const { return inputs_.showsWorkspace && inputs_.selection == "inbox"; }

    // Called when the veil is first shown and on every change of the launch's
    // readiness; a change cancels what the previous one started.
    void readyChanged(bool ready);

    Observed<bool> showIndicator{false};
    // Set when the exit begins: fade the whole veil to nothing over `seconds`.
    std::function<void(double seconds)> onFade = [](double) {};
    // Lifts the veil (the launch-phase store's liftVeil).
    std::function<void()> onLift = [] {};

    bool leaving() const { return leaving_; }

private:
    DelayScheduler& scheduler_;
    Inputs inputs_;
    bool leaving_ = false;
    std::optional<bool> lastReady_;
    std::uint64_t generation_ = 0;
    // Delayed work ends quietly once the veil, and so this model, is gone.
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace tavik
