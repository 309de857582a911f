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
constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

bool storeNameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == '-';
}

int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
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

std::string PictureSync::encodeBase64(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t at = 0;
    for (; at + 2 < bytes.size(); at += 3) {
        const auto n = (static_cast<unsigned char>(bytes[at]) << 16) |
                       (static_cast<unsigned char>(bytes[at + 1]) << 8) | static_cast<unsigned char>(bytes[at + 2]);
        out += kBase64Alphabet[(n >> 18) & 63];
        out += kBase64Alphabet[(n >> 12) & 63];
        out += kBase64Alphabet[(n >> 6) & 63];
        out += kBase64Alphabet[n & 63];
    }
    if (const auto left = bytes.size() - at; left > 0) {
        unsigned n = static_cast<unsigned char>(bytes[at]) << 16;
        if (left == 2) n |= static_cast<unsigned char>(bytes[at + 1]) << 8;
        out += kBase64Alphabet[(n >> 18) & 63];
        out += kBase64Alphabet[(n >> 12) & 63];
        out += left == 2 ? kBase64Alphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::string> PictureSync::decodeBase64(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t at = 0; at < text.size(); at += 4) {
        const bool last = at + 4 == text.size();
        int v[4];
        int pads = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text[at + static_cast<std::size_t>(i)];
            if (c == '=' && last && i >= 2) {
                ++pads;
                v[i] = 0;
                continue;
            }
            if (pads > 0) return std::nullopt;  // data after a pad
            v[i] = base64Value(c);
            if (v[i] < 0) return std::nullopt;
        }
        const unsigned n = (static_cast<unsigned>(v[0]) << 18) | (static_cast<unsigned>(v[1]) << 12) |
                           (static_cast<unsigned>(v[2]) << 6) | static_cast<unsigned>(v[3]);
        out += static_cast<char>((n >> 16) & 0xff);
        if (pads < 2) out += static_cast<char>((n >> 8) & 0xff);
        if (pads < 1) out += static_cast<char>(n & 0xff);
    }
    return out;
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
