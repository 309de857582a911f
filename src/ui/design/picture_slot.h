#pragma once
// A stored picture shown at a box size: the slot loads the file fitted to the
// box through the picture loader and draws its content with the loaded
// picture, or with none while none is loaded (the content draws its own
// placeholder). A picture already decoded at that box shows at once.
//
// It asks only while it is on screen: from when it is shown (or first drawn)
// until it is hidden; hiding, a new path and a new box cancel the request
// under way, and an answer to a request given up is dropped. A picture that
// cannot be had leaves the slot waiting: when fetched media land (the
// arrivals signal) it asks again at once, or, with a request still out, once
// more as soon as that request ends empty. A slot that has its picture never
// asks again until its path or box changes. A loaded picture fades in.
// Main thread only.
#include "ui/design/art_picture.h"
#include "ui/design/picture_loader.h"

#include "core/util/subscription.h"

#include <QSizeF>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tavik {

class AnimatedValue;

class PictureSlot : public QWidget {
public:
    static constexpr double kArrivalSeconds = 0.18;

    // Draws the slot's face into `frame`; `picture` is null while none is loaded.
    using Content = std::function<void(QPainter& painter, const QRectF& frame, const ArtPicture* picture)>;

    PictureSlot(std::string path, QSizeF box, Content content, QWidget* parent = nullptr);
    ~PictureSlot() override;

    void setPath(std::string path);
    void setBox(QSizeF box);
    const std::string& path() const { return path_; }
    QSizeF box() const { return box_; }
    const std::optional<ArtPicture>& picture() const { return picture_; }
    bool loading() const { return pending_ != 0; }
    bool onScreen() const { return onScreen_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void ask();
    void reset();
    void cancelPicture();
    void comeOnScreen();
    void leaveScreen();

    std::string path_;
    QSizeF box_;
    Content content_;
    std::optional<ArtPicture> picture_;
    std::uint64_t generation_ = 0;  // answers of older generations are dropped
    PictureLoader::RequestId pending_ = 0;
    bool onScreen_ = false;
    bool retry_ = false;
    AnimatedValue* arrival_;  // 0 → 1 while a loaded picture fades in
    Subscription arrivals_;
};

}  // namespace tavik
