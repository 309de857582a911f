#include "ui/team/team_image_decoder.h"

#include "core/team/image_decoding.h"

#include <QImage>

namespace tavik {

void TeamImageDecoder::install() {
    ImageDecoding::install([](std::string_view bytes) {
        QImage image;
        return image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size())) &&
               !image.isNull();
    });
}

}  // namespace tavik
