#pragma once
// Hosting a local file through the gateway: the file travels whole, base64
// inside one JSON request to "/files/upload", and the gateway answers with a
// public address. Used for photos and voice notes sent on Instagram, rendered
// link cards and team attachments. Keeps no state between calls, so several
// uploads may run at once.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace tavik {

class LinkUpload {
public:
    LinkUpload() = delete;

    // 20 MiB: the whole file is held in memory and sent in one request.
    static constexpr std::int64_t kLimitBytes = 20971520;

    struct Result {
        std::string url;         // the hosted address; "" when the upload did not succeed
        std::string name;        // the file's last path component
        std::int64_t bytes = 0;  // the file's size; 0 when it could not be read
        std::string note;        // "" on success; otherwise a sentence for the person
        bool ok() const { return !url.empty(); }
    };

    // Uploads the file ("team" scope for a team attachment, else "public").
    // Blocks on the network: call off the main thread. Never throws; every
    // failure is a result with an empty url and its note.
    static Result send(const std::filesystem::path& file, bool teamAttachment, std::stop_token stop = {});

    // The MIME type the first 12 bytes announce (PDF, GIF, WebP, PNG, JPEG);
    // nothing for fewer bytes or an unknown signature.
    static std::optional<std::string> sniff(std::string_view bytes);
};

}  // namespace tavik
