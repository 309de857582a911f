#pragma once
// The window-modal "continue in your browser" dialog shown while the user
// signs in with Apple in the default browser. Cancel (or Escape, or closing
// the window) tells the sign-in once; the sign-in closes it when the browser
// part has ended.
#include "core/account/apple_browser_wait.h"

#include <QPointer>

#include <functional>
#include <memory>

class QDialog;
class QWidget;

namespace tavik {

class AppleBrowserWaitDialog final : public AppleBrowserWait {
public:
    static constexpr const char* kTitle = "Continue in your browser";
    static constexpr const char* kDetail =
        "Finish signing in with Apple in the browser window that just opened. This closes by itself once "
        "you\u2019re done.";
    static constexpr const char* kCancel = "Cancel";

    // `window` names the window to sit over; by default the active window,
    // else the first top-level one.
    explicit AppleBrowserWaitDialog(std::function<QWidget*()> window = {});
    ~AppleBrowserWaitDialog() override;

    void show(std::function<void()> cancel) override;
    void close() override;

    // The dialog while it is shown, for tests.
    QDialog* dialog() const { return dialog_; }

private:
    std::function<QWidget*()> window_;
    QPointer<QDialog> dialog_;
    // The cancel of the wait on screen; emptied once used or closed.
    std::shared_ptr<std::function<void()>> cancel_;
};

}  // namespace tavik
