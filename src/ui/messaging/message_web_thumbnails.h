#pragma once
// Thumbnails of link preview pictures, made with Qt's image readers straight
// from the downloaded bytes. The bytes come from any public web host, so a
// picture is judged by the size it declares before anything is decoded: one
// that claims more pixels than a preview could ever need is refused, and Qt's
// own allocation limit stays in force behind that.
#include "core/messaging/message_web_metadata.h"

#include <QImage>

#include <memory>
#include <string_view>

namespace tavik {

class MessageWebThumbnails {
public:
    // Largest picture decoded, by its declared size.
    static constexpr qint64 kMaxPixels = 40'000'000;
    static constexpr int kMaxSide = 16'384;

    // The thumbnail of the first image in `bytes`, its longer side at most
    // `maxSide`, orientation applied; null for anything that is not a
    // picture within the bounds.
    static std::shared_ptr<const WebPreviewImage> make(std::string_view bytes, int maxSide);
    // Installs `make` as the preview store's thumbnailer.
    static void install();

    // A view of a thumbnail's pixels (no copy; lives as long as `image`).
    static QImage view(const std::shared_ptr<const WebPreviewImage>& image);
};

}  // namespace tavik
