#pragma once
// The account's picture store: media files written on one machine reach the
// others through it. Views ask for files they miss (`want`), writers announce
// files they wrote (`uploadSoon`).
//
// Only store paths travel: one of the three media folders, "/", and a plain
// file name of a picture or voice-note type. Everything else is ignored on
// both sides, so a name from outside can never reach another file.
//
// The statics work on the program's one fetcher and one upload queue; tests
// build their own (picture_fetcher.h, picture_uploads.h) on a manual clock.
#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tavik {

class PictureFetcher;
class PictureUploads;

class PictureSync {
public:
    // In this order; the case counts.
    static constexpr std::array<std::string_view, 3> kMediaFolders = {"ig-media", "avatars", "LinkArt"};
    static constexpr std::size_t kLongestName = 160;
    // Largest file either way (decimal bytes), and the largest base64 text taken for one.
    static constexpr std::size_t kLargestFile = 15'000'000;
    static constexpr std::size_t kLargestBase64 = 20'000'000;

    // The store path of a stored media path, or none when it names no
    // acceptable media file. Pure; any thread.
    static std::optional<std::string> serverPath(std::string_view stored);
    // Asks for a missing file; returns at once; any thread.
    static void want(const std::string& stored);
    // Asks the store now; true when the file exists here afterwards. Blocks
    // on the network: never on the main thread.
    static bool fetchNow(const std::string& stored);
    // Queues a file written here for upload; returns at once; any thread.
    static void uploadSoon(const std::string& stored);
    // Compares the local media folders with the store after `seconds`.
    static void backfillLater(double seconds);

    // Told on the main thread of every file a fetch wrote here (the image
    // cache drops its stale decodings). Until installed, nobody is told.
    using ReceivedHook = std::function<void(const std::string& storePath)>;
    static void setReceivedHook(ReceivedHook hook);

    // The program's fetcher and upload queue, made on first use.
    static PictureFetcher& fetcher();
    static PictureUploads& uploads();
};

}  // namespace tavik
