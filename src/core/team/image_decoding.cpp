#include "core/team/image_decoding.h"

#include "core/util/locked.h"

namespace tavik {
namespace {

Locked<ImageDecoding::Decoder>& decoder() {
    static Locked<ImageDecoding::Decoder> cell;
    return cell;
}

}  // namespace

void ImageDecoding::install(Decoder d) { decoder().set(std::move(d)); }

bool ImageDecoding::canOpen(std::string_view bytes) {
    auto d = decoder().get();
    return d && !bytes.empty() && d(bytes);
}

}  // namespace tavik
