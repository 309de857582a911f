#pragma once
// What the program shows while the user signs in with Apple in the browser.
// The web sign-in opens the page in the default browser and, until the
// browser part ends, shows this wait; the Qt layer gives the window-modal
// dialog behind it.
#include <functional>

namespace tavik {

class AppleBrowserWait {  // what the program shows while the user signs in in the browser
public:
    virtual ~AppleBrowserWait() = default;
    // Shows the wait; `cancel` is called (on the main thread) when the user presses Cancel.
    virtual void show(std::function<void()> cancel) = 0;
    // Closes it (the browser part ended); called on the main thread.
    virtual void close() = 0;
};

}  // namespace tavik
