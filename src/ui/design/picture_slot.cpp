#include "ui/design/picture_slot.h"

#include "ui/design/art_cache.h"

#include <QPainter>

namespace tavik {

PictureSlot::PictureSlot(std::string path, QSizeF box, Content content, QWidget* parent)
    : QWidget(parent), path_(std::move(path)), box_(box), content_(std::move(content)) {
    arrivals_ = ArtCache::observeArrivals([this] {
        if (!loading()) load();
    });
    load();
}

PictureSlot::~PictureSlot() { PictureLoader::cancel(pending_); }

void PictureSlot::setPath(std::string path) {
    if (path == path_) return;
    PictureLoader::cancel(std::exchange(pending_, 0));
    path_ = std::move(path);
    picture_.reset();
    load();
    update();
}

void PictureSlot::load() {
    if (auto hit = ArtCache::cachedFitted(path_, box_)) {
        picture_ = std::move(hit);
        update();
        return;
    }
    pending_ = PictureLoader::request(path_, box_, [this](std::optional<ArtPicture> picture) {
        pending_ = 0;
        // A reload that finds nothing keeps what is shown.
        if (picture) picture_ = std::move(picture);
        update();
    });
}

void PictureSlot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (content_) content_(painter, QRectF(rect()), picture_ ? &*picture_ : nullptr);
}

}  // namespace tavik
