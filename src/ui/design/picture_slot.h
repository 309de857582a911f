#pragma once
// A stored picture shown at a box size: the slot loads the file fitted to the
// box through the picture loader and draws its content with the loaded
// picture, or with none while none is loaded. When fetched media land (the
// arrivals signal) and no load is under way, it loads again, so a picture
// that was missing appears once its file has come.
#include "ui/design/art_picture.h"
#include "ui/design/picture_loader.h"

#include "core/util/subscription.h"

#include <QSizeF>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

namespace tavik {

class PictureSlot : public QWidget {
public:
    // Draws the slot's face into `frame`; `picture` is null while none is loaded.
    using Content = std::function<void(QPainter& painter, const QRectF& frame, const ArtPicture* picture)>;

    PictureSlot(std::string path, QSizeF box, Content content, QWidget* parent = nullptr);
    ~PictureSlot() override;

    void setPath(std::string path);
    const std::string& path() const { return path_; }
    const std::optional<ArtPicture>& picture() const { return picture_; }
    bool loading() const { return pending_ != 0; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void load();

    std::string path_;
    QSizeF box_;
    Content content_;
    std::optional<ArtPicture> picture_;
    PictureLoader::RequestId pending_ = 0;
    Subscription arrivals_;
};

}  // namespace tavik
