#include "core/account/onboard_window.h"

namespace tavik {

OnboardWindow& OnboardWindow::shared() {
    static OnboardWindow window;
    return window;
}

void OnboardWindow::show(std::function<void()> onFinish) {
    MainThread::post(guard_, [this, onFinish = std::move(onFinish)]() mutable {
        onFinish_ = std::move(onFinish);
        showing.set(true);
    });
}

void OnboardWindow::finish() {
    auto action = std::move(onFinish_);
    onFinish_ = nullptr;
    showing.set(false);
    if (action) action();
}

}  // namespace tavik
