#pragma once
// The onboarding window's state: whether the onboarding flow is drawn over
// the workspace, and what runs when the flow finishes. The window overlay
// draws the flow while `showing` is true and brings the program to the front
// when it turns true. Main thread only.
#include "core/util/main_thread.h"
#include "core/util/observed.h"

#include <functional>

namespace tavik {

class OnboardWindow {
public:
    OnboardWindow() = default;
    OnboardWindow(const OnboardWindow&) = delete;
    OnboardWindow& operator=(const OnboardWindow&) = delete;

    static OnboardWindow& shared();

    Observed<bool> showing{false};

    // On the next main-thread turn: keeps `onFinish` (replacing an earlier
    // one) and marks the window showing.
    void show(std::function<void()> onFinish = {});
    // The flow is done: the window stops showing and the kept action runs once.
    void finish();

private:
    std::function<void()> onFinish_;
    PostGuard guard_;
};

}  // namespace tavik
