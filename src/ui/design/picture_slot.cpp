#include "ui/design/picture_slot.h"

#include "ui/design/animated_value.h"
#include "ui/design/art_cache.h"
#include "ui/design/motion.h"

#include <QEvent>
#include <QPainter>

namespace tavik {

PictureSlot::PictureSlot(std::string path, QSizeF box, Content content, QWidget* parent)
    : QWidget(parent),
      path_(std::move(path)),
      box_(box),
      content_(std::move(content)),
      arrival_(new AnimatedValue(1, this)) {
    if (!path_.empty()) picture_ = ArtCache::cachedFitted(path_, box_);
    QObject::connect(arrival_, &AnimatedValue::changed, this, [this](double) { update(); });
    arrivals_ = ArtCache::observeArrivals([this] {
        if (pending_ == 0)
            ask();
        else
            retry_ = true;
    });
}

PictureSlot::~PictureSlot() { PictureLoader::cancel(pending_); }

void PictureSlot::setPath(std::string path) {
    if (path == path_) return;
    path_ = std::move(path);
    reset();
}

void PictureSlot::setBox(QSizeF box) {
    if (box == box_) return;
    box_ = box;
    reset();
}

void PictureSlot::ask() {
    if (!onScreen_ || pending_ != 0 || picture_ || path_.empty()) return;
    const std::uint64_t generation = ++generation_;
    retry_ = false;
    pending_ = PictureLoader::request(path_, box_, [this, generation](std::optional<ArtPicture> picture) {
        if (generation != generation_) return;
        pending_ = 0;
        if (picture) {
            retry_ = false;
            picture_ = std::move(picture);
            // Fades in where it is seen; a picture rendered off screen shows whole.
            if (isVisible()) {
                arrival_->jump(0);
                arrival_->set(1, MotionCurve::easeOut(kArrivalSeconds));
            }
            update();
            return;
        }
        if (retry_) ask();
    });
}

void PictureSlot::cancelPicture() {
    ++generation_;
    PictureLoader::cancel(pending_);
    pending_ = 0;
    retry_ = false;
}

void PictureSlot::reset() {
    cancelPicture();
    picture_ = path_.empty() ? std::nullopt : ArtCache::cachedFitted(path_, box_);
    arrival_->jump(1);
    update();
    ask();
}

void PictureSlot::comeOnScreen() {
    if (onScreen_) return;
    onScreen_ = true;
    ask();
}

void PictureSlot::leaveScreen() {
    if (!onScreen_) return;
    onScreen_ = false;
    cancelPicture();
}

bool PictureSlot::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::Show:
        case QEvent::ShowToParent:
            comeOnScreen();
            break;
        case QEvent::Hide:
        case QEvent::HideToParent:
            leaveScreen();
            break;
        default:
            break;
    }
    return QWidget::event(event);
}

void PictureSlot::paintEvent(QPaintEvent*) {
    // Drawn means seen, also when the slot is rendered without a window.
    comeOnScreen();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!content_) return;
    const QRectF frame(rect());
    const double shown = picture_ ? arrival_->value() : 1;
    if (picture_ && shown < 1) {
        content_(painter, frame, nullptr);
        painter.setOpacity(shown);
    }
    content_(painter, frame, picture_ ? &*picture_ : nullptr);
}

}  // namespace tavik
