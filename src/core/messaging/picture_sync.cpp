#include "core/messaging/picture_sync.h"

#include "core/messaging/picture_arrivals.h"
#include "core/messaging/picture_fetcher.h"
#include "core/messaging/picture_uploads.h"
#include "core/util/ascii.h"
#include "core/util/main_thread.h"

#include <algorithm>

namespace tavik {
namespace {

constexpr std::string_view kPictureExtensions[] = {"jpg", "jpeg", "png", "webp", "heic", "img", "m4a"};

bool storeNameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == '-';
}

}  // namespace

std::optional<std::string> PictureSync::serverPath(std::string_view stored) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!stored.empty() && blank(stored.front())) stored.remove_prefix(1);
    while (!stored.empty() && blank(stored.back())) stored.remove_suffix(1);
    if (stored.empty()) return std::nullopt;

    // The last component is the name, the one before it the folder.
    while (stored.size() > 1 && stored.back() == '/') stored.remove_suffix(1);
    const auto cut = stored.rfind('/');
    const std::string_view name = cut == std::string_view::npos ? stored : stored.substr(cut + 1);
    std::string_view rest = cut == std::string_view::npos ? std::string_view{} : stored.substr(0, cut);
    while (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
    const auto folderCut = rest.rfind('/');
    const std::string_view folder = folderCut == std::string_view::npos ? rest : rest.substr(folderCut + 1);

    if (std::find(kMediaFolders.begin(), kMediaFolders.end(), folder) == kMediaFolders.end()) return std::nullopt;
    if (name.empty() || name.front() == '.' || name.size() > kLongestName) return std::nullopt;
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return std::nullopt;
    const std::string extension = asciiLower(name.substr(dot + 1));
    if (std::find(std::begin(kPictureExtensions), std::end(kPictureExtensions), extension) ==
        std::end(kPictureExtensions))
        return std::nullopt;
    if (!std::all_of(name.begin(), name.end(), storeNameCharacter)) return std::nullopt;
    return std::string(folder) + "/" + std::string(name);
}

PictureFetcher& PictureSync::fetcher() {
    static PictureFetcher shared;
    return shared;
}

PictureUploads& PictureSync::uploads() {
    static PictureUploads shared;
    return shared;
}

void PictureSync::want(const std::string& stored) { fetcher().want(stored); }

bool PictureSync::fetchNow(const std::string& stored) { return fetcher().fetchNow(stored); }

void PictureSync::setReceivedHook(ReceivedHook hook) { fetcher().setReceivedHook(std::move(hook)); }

void PictureSync::uploadSoon(const std::string& stored) {
    const auto path = serverPath(stored);
    if (!path) return;
    // A view had asked for this file: it is here now.
    if (fetcher().noteWrittenHere(*path)) MainThread::post([] { PictureArrivals::shared().bump(); });
    uploads().submitSoon(*path);
}

void PictureSync::backfillLater(double seconds) { uploads().backfillLater(seconds); }

}  // namespace tavik
