#pragma once
// Whether the program is the active application (its window has the focus).
// The view layer sets it as the desktop reports changes; the launch backstop
// waits for it before it lifts the veil. Main thread only.
#include "core/util/observed.h"

#include <functional>

namespace tavik {

class AppActivity {
public:
    explicit AppActivity(bool active = false) : active_(active) {}
    AppActivity(const AppActivity&) = delete;
    AppActivity& operator=(const AppActivity&) = delete;

    // The program's own; inactive until the view layer says otherwise.
    static AppActivity& shared();

    bool active() const { return active_.get(); }
    void setActive(bool active) { active_.set(active); }
    // Told of each change (not of a repeated value) while the subscription lasts.
    [[nodiscard]] Subscription observe(std::function<void(bool active)> changed) const {
        return active_.observe([changed = std::move(changed)](const bool& active) { changed(active); });
    }

private:
    Observed<bool> active_;
};

}  // namespace tavik
