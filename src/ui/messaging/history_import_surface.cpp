#include "ui/messaging/history_import_surface.h"

#include "ui/messaging/history_import_screen.h"

namespace tavik {

HistoryImportSurface::HistoryImportSurface(QWidget* content, Env env, QWidget* parent)
    : QWidget(parent),
      env_(std::move(env)),
      monitor_(std::make_unique<HistoryImportMonitor>(env_.scheduler, env_.clock)),
      content_(content) {
    setObjectName(QStringLiteral("tavik.history.surface"));
    if (content_) content_->setParent(this);
    bar_ = new HistoryImportBar([this] { monitor_->minimized = false; }, this);
    bar_->hide();
    auto redraw = [this](const auto&) { refresh(); };
    watches_.push_back(monitor_->progress.observe(redraw));
    watches_.push_back(monitor_->error.observe(redraw));
    watches_.push_back(monitor_->resuming.observe(redraw));
    watches_.push_back(monitor_->minimized.observe(redraw));
    refresh();
}

HistoryImportSurface::~HistoryImportSurface() {
    watches_.clear();
    monitor_->stop();
}

HistoryImportBar* HistoryImportSurface::bar() const { return bar_->isVisibleTo(this) ? bar_ : nullptr; }

void HistoryImportSurface::setKey(const std::string& identity, bool enabled) {
    identity_ = identity;
    enabled_ = enabled;
    if (shown_) restartWatch();
}

void HistoryImportSurface::showEvent(QShowEvent*) {
    if (shown_) return;
    shown_ = true;
    restartWatch();
}

void HistoryImportSurface::restartWatch() {
    const std::string key = identity_ + "|" + (enabled_ ? "true" : "false");
    if (watchedOnce_ && key == watchedKey_) return;
    watchedOnce_ = true;
    watchedKey_ = key;
    monitor_->stop();
    if (enabled_) {
        HistoryImportMonitor::Load load = env_.load;
        monitor_->watch(std::move(load));
    }
    refresh();
}

void HistoryImportSurface::refresh() {
    const auto& progress = monitor_->progress.get();
    const bool full = enabled_ && progress && !monitor_->minimized.get();
    const bool compact = enabled_ && progress && monitor_->minimized.get();
    if (screen_) {
        screen_->hide();
        screen_->deleteLater();
        screen_ = nullptr;
    }
    if (full) {
        screen_ = new HistoryImportScreen(
            *progress, monitor_->error.get(), monitor_->resuming.get(), [this] { monitor_->dismiss(); },
            [this] {
                // Not tied to this view: the request ends on its own.
                monitor_->resume(env_.resume);
            },
            monitor_->clock(), this);
        screen_->show();
        screen_->raise();
    }
    if (compact) bar_->setProgress(*progress);
    bar_->setVisible(compact);
    if (content_) {
        // Under the full screen the inbox takes no clicks and is not read out.
        content_->setAttribute(Qt::WA_TransparentForMouseEvents, full);
        content_->setEnabled(!full);
    }
    place();
}

void HistoryImportSurface::resizeEvent(QResizeEvent*) { place(); }

void HistoryImportSurface::place() {
    const QRect r = rect();
    int top = 0;
    if (bar_->isVisibleTo(this)) {
        bar_->setGeometry(r.left(), r.top(), r.width(), int(HistoryImportBar::kHeight));
        top = int(HistoryImportBar::kHeight + kBarGap);
    }
    if (content_) content_->setGeometry(r.left(), r.top() + top, r.width(), std::max(0, r.height() - top));
    if (screen_) screen_->setGeometry(r);
}

}  // namespace tavik
