#pragma once
// What happens to a composed message after its local write: the delivery
// tasks the composer starts once the row is recorded. Each blocks (hosting
// the file, then the Instagram send), so call it off the main thread; each
// never throws, writes its outcome on its own row through `Outbound` and
// answers whether Instagram took the message. One attempt each, no retries.
//
// - text: delivered as it stands.
// - photo: the file is hosted first; a hosting failure marks the row
//   "upload_failed" and sends nothing; otherwise the public address is kept
//   on the row as its media link and sent as the image.
// - voice: the file is hosted first; a hosting failure marks the row
//   "refused"; otherwise the address is sent as the audio (and not kept).
//
// Which file is hosted is the caller's choice (the composer hosts the copy
// whose path is on the row).
#include "core/gateway/link_upload.h"

#include <filesystem>
#include <functional>
#include <string>

namespace tavik {

class Clock;
class TavikDB;

class ComposerDelivery {
public:
    ComposerDelivery() = delete;

    // Hosts one file; null: `LinkUpload::send(file, false)`.
    using Upload = std::function<LinkUpload::Result(const std::filesystem::path& file)>;

    static constexpr const char* kUploadFailedState = "upload_failed";
    static constexpr const char* kPhotoUploadFailed = "That photo could not be uploaded.";
    static constexpr const char* kVoiceUploadFailed = "The voice note could not be hosted.";

    static bool text(TavikDB& db, const Clock& clock, const std::string& rowId, const std::string& personId,
                     const std::string& text);
    static bool photo(TavikDB& db, const Clock& clock, const std::string& rowId, const std::string& personId,
                      const std::filesystem::path& file, const Upload& upload = {});
    static bool voice(TavikDB& db, const Clock& clock, const std::string& rowId, const std::string& personId,
                      const std::filesystem::path& file, const Upload& upload = {});

    // The same on the workspace store and the system clock.
    static bool text(const std::string& rowId, const std::string& personId, const std::string& text);
    static bool photo(const std::string& rowId, const std::string& personId, const std::filesystem::path& file);
    static bool voice(const std::string& rowId, const std::string& personId, const std::filesystem::path& file);
};

}  // namespace tavik
