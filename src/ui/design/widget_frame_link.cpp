#include "ui/design/widget_frame_link.h"

#include <QScreen>
#include <QTimer>

#include <cmath>

namespace tavik {

namespace {

class TimerFrameLink final : public FrameLink {
public:
    TimerFrameLink(QWidget* host, std::function<void()> tick) : timer_(new QTimer()) {
        double hz = 60;
        if (host && host->screen() && host->screen()->refreshRate() > 1) hz = host->screen()->refreshRate();
        timer_->setTimerType(Qt::PreciseTimer);
        timer_->setInterval(std::max(1, int(std::lround(1000.0 / hz))));
        QObject::connect(timer_, &QTimer::timeout, std::move(tick));
        timer_->start();
    }
    ~TimerFrameLink() override { invalidate(); }
    void invalidate() override {
        if (timer_) {
            timer_->stop();
            timer_->deleteLater();  // may be inside its own tick
            timer_ = nullptr;
        }
    }

private:
    QTimer* timer_;
};

}  // namespace

std::unique_ptr<FrameLink> WidgetFrameLinkHost::makeLink(std::function<void()> tick) {
    return std::make_unique<TimerFrameLink>(host_.data(), std::move(tick));
}

}  // namespace tavik
