#include "ui/board/gl/gl_frame_link.h"

#include <QEvent>
#include <QOpenGLWindow>

namespace tavik {

namespace {

// Watches the window's update requests and swaps for one link.
class FrameWatcher final : public QObject {
public:
    FrameWatcher(QOpenGLWindow* window, std::function<void()> tick) : window_(window), tick_(std::move(tick)) {
        window->installEventFilter(this);
        connect(window, &QOpenGLWindow::frameSwapped, this, [this] {
            if (live_) askForFrame();
        });
        askForFrame();
    }

    void stop() {
        live_ = false;
        if (window_) window_->removeEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!live_ || watched != window_) return false;
        if (event->type() == QEvent::UpdateRequest) {
            tick_();  // may stop this link; the window still paints the frame
        } else if (event->type() == QEvent::Expose && window_->isExposed()) {
            // An update asked for while hidden was dropped: ask again.
            askForFrame();
        }
        return false;
    }

private:
    void askForFrame() {
        if (window_) window_->update();
    }

    QPointer<QOpenGLWindow> window_;
    std::function<void()> tick_;
    bool live_ = true;
};

class WindowFrameLink final : public FrameLink {
public:
    WindowFrameLink(QOpenGLWindow* window, std::function<void()> tick) {
        if (window) watcher_ = new FrameWatcher(window, std::move(tick));
    }
    ~WindowFrameLink() override { invalidate(); }

    void invalidate() override {
        if (!watcher_) return;
        watcher_->stop();
        watcher_->deleteLater();  // may be inside its own tick
        watcher_ = nullptr;
    }

private:
    QPointer<FrameWatcher> watcher_;
};

}  // namespace

std::unique_ptr<FrameLink> GLWindowFrameLinkHost::makeLink(std::function<void()> tick) {
    return std::make_unique<WindowFrameLink>(window_.data(), std::move(tick));
}

}  // namespace tavik
