#include "core/messaging/message_web_metadata.h"

#include "core/platform/graphemes.h"
#include "core/util/locked.h"

namespace tavik {
namespace {

Locked<MessageWebHooks::PageParser>& parserCell() {
    static Locked<MessageWebHooks::PageParser> cell;
    return cell;
}

Locked<MessageWebHooks::Thumbnailer>& thumbnailerCell() {
    static Locked<MessageWebHooks::Thumbnailer> cell;
    return cell;
}

}  // namespace

std::string MessageWebMetadata::firstCharacters(std::string_view text, std::size_t count) {
    if (count == 0) return {};
    auto clusters = graphemeClusters(text);
    if (clusters.size() <= count) return std::string(text);
    const char* end = clusters[count - 1].data() + clusters[count - 1].size();
    return std::string(text.data(), static_cast<std::size_t>(end - text.data()));
}

void MessageWebHooks::installPageParser(PageParser parser) { parserCell().set(std::move(parser)); }

LinkPreviewMeta MessageWebHooks::parsePage(std::string_view html, const std::string& base) {
    auto parser = parserCell().get();
    return parser ? parser(html, base) : LinkPreviewMeta{};
}

void MessageWebHooks::installThumbnailer(Thumbnailer thumbnailer) { thumbnailerCell().set(std::move(thumbnailer)); }

std::shared_ptr<const WebPreviewImage> MessageWebHooks::thumbnail(std::string_view bytes, int maxSide) {
    auto make = thumbnailerCell().get();
    return make ? make(bytes, maxSide) : nullptr;
}

}  // namespace tavik
