#pragma once
// The workspace's downloaded pictures as files: a bounded download into one of
// the media folders of the workspace folder, and the way back from a path
// stored in a row to a file on this machine. Serves every kind of message and
// profile media, not only avatars.
//
// Stored paths are relative to the workspace folder ("avatars/<key>.jpg"),
// but older rows may hold absolute paths from this or another machine. Rows
// arrive from other machines through sync, so a stored path is outside text:
// it only ever resolves to a file inside the media folders, never to any
// other file of this machine.
//
// `read` and `download` block until the transfer ends: call them off the main
// thread. `resolve` is cheap for a path seen before and may run anywhere.
#include "core/net/http_client.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <sys/socket.h>

namespace tavik {

class AvatarFile {
public:
    // The media folders directly under the workspace folder.
    static constexpr std::string_view kAvatarsFolder = "avatars";     // profile pictures
    static constexpr std::string_view kInstagramFolder = "ig-media";  // message photos, covers, voice audio
    static constexpr std::string_view kLinkArtFolder = "LinkArt";     // link artwork
    // Largest picture body taken.
    static constexpr std::size_t kDownloadLimit = 6u * 1024u * 1024u;
    // A body of this many bytes or fewer is an error page or a placeholder.
    static constexpr std::size_t kSmallestPictureBytes = 256;

    using WrittenHook = std::function<void(const std::string& relativePath)>;
    using AddressCheck = std::function<bool(const sockaddr*, socklen_t)>;

    // The body of at most `limit` bytes and the response, or nothing on any
    // transport failure or a longer body (refused at once when announced).
    // The status is not looked at.
    static std::optional<HttpResponse> read(HttpRequest request, std::size_t limit);

    // Downloads the picture at `url` (https only, public hosts only) into
    // `folder` as "<key>.jpg", whatever the picture's own format, and answers
    // the relative path "<folder>/<key>.jpg"; nothing when the URL, key or
    // folder is refused or the answer is not a picture.
    static std::optional<std::string> download(const std::string& url, const std::string& key, std::string_view folder);
    static std::optional<std::string> download(const std::string& url, const std::string& key, std::string_view folder,
                                               const std::filesystem::path& workspace);

    // The file a stored path names, expected in `folder`, or nothing. A found
    // answer is remembered for the life of the process (until
    // `forgetResolved`), keyed by the folder and the path exactly as stored.
    static std::optional<std::filesystem::path> resolve(const std::string& stored, std::string_view folder);
    static std::optional<std::filesystem::path> resolve(const std::string& stored, std::string_view folder,
                                                        const std::filesystem::path& workspace);
    static void forgetResolved();

    // Whoever keeps decoded pictures and the server's picture store learns of
    // every file written here through this one hook (the image cache drops
    // its stale copies, the picture sync queues an upload). Until it is
    // installed a download only writes its file.
    static void setWrittenHook(WrittenHook hook);
    // Tells the hook of a media file written here by other means (a video's
    // first picture, voice audio), as `download` does for its own files.
    static void announceWritten(const std::string& relativePath);

    // Makes a request of a media download connect only where `download`
    // connects: public hosts (or what a test's address check allows).
    static void guard(HttpRequest& request);

    // Which addresses a download may connect to; by default only public ones.
    // Tests let a loopback server play a public host; nothing else sets it.
    // An empty check restores the default.
    static void setAddressCheck(AddressCheck check);

    static bool isMediaFolder(std::string_view folder);
};

}  // namespace tavik
