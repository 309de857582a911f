#pragma once
// The account's picture store: media files written on one machine reach the
// others through it. Views ask for files they miss (`want`), writers announce
// files they wrote (`uploadSoon`).
#include <optional>
#include <string>
#include <string_view>

namespace tavik {

class PictureSync {
public:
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
};

}  // namespace tavik
