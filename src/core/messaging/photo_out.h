#pragma once
// Keeps a photo the user picked for sending: a byte-for-byte copy in the
// workspace's "ig-media" folder under a fresh name ("out_" + a lower-case
// UUID + the picked file's extension in lower case, "jpg" without one),
// queued for the picture store. Types the store does not take (a GIF) stay on
// this machine only.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tavik {

class PhotoOut {
public:
    // The relative path "ig-media/<name>", or nothing when the copy failed
    // (then nothing is queued). `queue` defaults to the picture store upload.
    static std::optional<std::string> keep(const std::filesystem::path& picked);
    static std::optional<std::string> keep(const std::filesystem::path& picked, const std::filesystem::path& workspace,
                                           const std::function<void(const std::string&)>& queue);
};

}  // namespace tavik
