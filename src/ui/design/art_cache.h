#pragma once
// Decoded pictures of stored files for every room: whole pictures, avatars
// and pictures fitted to the box a view shows them in, kept in two memory
// caches bounded by decoded bytes. Large pictures shown small are never
// decoded whole: they are read straight at the needed size and the result is
// kept as a JPEG beside the media ("ig-media/.fit") so later launches skip
// the large source.
//
// Pictures are named by stored paths (absolute, relative to the workspace, or
// a bare name in a media folder). Finding the file, and fetching one that is
// missing here, belong to the messaging room: it installs a `Source` at
// start-up. Until then no stored path resolves and every picture is missing.
//
// Every forget raises a generation; a decode that started under an older one
// still reaches its caller but is not stored. Fitted decodes run one at a
// time in the whole process. Callable from any thread.
#include "ui/design/art_picture.h"

#include "core/util/subscription.h"

#include <QSize>
#include <QSizeF>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavik {

class Clock;

class ArtCache {
public:
    static constexpr std::size_t kWholeCostLimit = 64u * 1024u * 1024u;
    static constexpr std::size_t kFittedCostLimit = 160u * 1024u * 1024u;
    static constexpr std::size_t kCountLimit = 512;
    static constexpr std::size_t kRememberedSizes = 4096;
    static constexpr std::size_t kFittedPaths = 1024;
    static constexpr std::size_t kKeysPerPath = 32;
    static constexpr int kLongestDecode = 4096;
    static constexpr int kLongestWhole = 2048;
    static constexpr double kPrewarmPauseSeconds = 30.0;

    struct Source {
        // The existing local file a stored path names, looked for in `folder`.
        std::function<std::optional<std::filesystem::path>(const std::string& stored, std::string_view folder)> resolve;
        // Asks for a file that is missing here.
        std::function<void(const std::string& stored)> want;
        // Drops the remembered resolutions.
        std::function<void()> forgetResolved;
        // Where kept copies go (it follows the signed-in workspace); empty or
        // absent: none are kept.
        std::function<std::filesystem::path()> keptFolder;
        // Calls back on the main thread whenever fetched files have landed.
        std::function<Subscription(std::function<void()>)> observeArrivals;
    };
    static void install(Source source);
    [[nodiscard]] static Subscription observeArrivals(std::function<void()> arrived);

    // The picture fitted to `box` (points), cached or decoded now.
    static std::optional<ArtPicture> fitted(const std::string& path, QSizeF box);
    // Only a look into the fitted cache; never decodes.
    static std::optional<ArtPicture> cachedFitted(const std::string& path, QSizeF box);
    // Decodes the list in order on the calling thread until a forget or a
    // memory-pressure pause stops it.
    static void prewarm(const std::vector<std::pair<std::string, QSizeF>>& pictures);
    // The whole picture, at most 2,048 pixels on its longer side, turned as
    // the file says.
    static std::optional<ArtPicture> image(const std::string& path);
    // A picture of the avatars folder at most `maxPixels` on its longer side;
    // the first decode's size serves every later caller while it is cached.
    static std::optional<ArtPicture> avatar(const std::string& path, int maxPixels);
    static std::optional<ArtPicture> cachedAvatar(const std::string& path);
    // The file's stored pixel size, without decoding; remembered.
    static std::optional<QSize> pixelSize(const std::string& path);

    static void forget();
    static void forget(const std::string& path);
    // Pauses prewarming for 30 s of uptime, then forgets everything.
    static void releaseForMemoryPressure();

    // "fill:<w>x<h>:<path>" and "<w>x<h>:<path>", the box rounded half away from zero.
    static std::string fittedKey(const std::string& path, QSizeF box);
    static std::string loaderKey(const std::string& path, QSizeF box);
    // The kept copy of `file` fitted to `box`, under the source's kept folder.
    static std::filesystem::path keptFile(const std::filesystem::path& file, QSizeF box);

    // Tests: the uptime the prewarm pause is measured on (nullptr: the real one).
    static void useClock(const Clock* clock);
    // How often each kind of decode ran since the process started.
    struct Counts {
        int whole = 0;       // fitted pictures decoded at full size
        int thumbnails = 0;  // fitted pictures read at a reduced size
        int kept = 0;        // fitted pictures read from a kept copy
        int images = 0;      // whole pictures and avatars
    };
    static Counts counts();
};

}  // namespace tavik
