#include "ui/messaging/messaging_pictures.h"

#include "core/messaging/avatar_file.h"
#include "core/messaging/picture_arrivals.h"
#include "core/messaging/picture_sync.h"
#include "core/store/data_store.h"
#include "ui/design/art_cache.h"

namespace tavik {

void MessagingPictures::install(DelayScheduler& mainTimers) {
    ArtCache::Source source;
    source.resolve = [](const std::string& stored, std::string_view folder) {
        return AvatarFile::resolve(stored, folder);
    };
    source.want = [](const std::string& stored) { PictureSync::want(stored); };
    source.forgetResolved = [] { AvatarFile::forgetResolved(); };
    source.keptFolder = [] { return DataStore::nativeDir() / AvatarFile::kInstagramFolder / ".fit"; };
    source.observeArrivals = [](std::function<void()> arrived) {
        return PictureArrivals::shared().tick().observe(
            [arrived = std::move(arrived)](const std::int64_t&) { arrived(); });
    };
    ArtCache::install(std::move(source));
    PictureArrivals::shared().useScheduler(&mainTimers);
    PictureSync::setReceivedHook([](const std::string& storePath) { ArtCache::forget(storePath); });
    AvatarFile::setWrittenHook([](const std::string& relativePath) {
        ArtCache::forget(relativePath);
        PictureSync::uploadSoon(relativePath);
    });
}

void MessagingPictures::uninstall() {
    AvatarFile::setWrittenHook(nullptr);
    PictureSync::setReceivedHook(nullptr);
    PictureArrivals::shared().useScheduler(nullptr);
    ArtCache::install({});
}

}  // namespace tavik
