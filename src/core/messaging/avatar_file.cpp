#include "core/messaging/avatar_file.h"

#include "core/net/public_host_guard.h"
#include "core/platform/atomic_file.h"
#include "core/store/data_store.h"
#include "core/team/image_decoding.h"
#include "core/util/ascii.h"
#include "core/util/locked.h"
#include "core/util/utf8.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <exception>
#include <map>
#include <system_error>
#include <utility>

namespace tavik {
namespace {

namespace fs = std::filesystem;

constexpr std::array<std::string_view, 3> kAvatarMediaFolders = {
    AvatarFile::kInstagramFolder, AvatarFile::kAvatarsFolder, AvatarFile::kLinkArtFolder};
constexpr auto kAvatarRequestTimeout = std::chrono::seconds(15);

Locked<std::map<std::string, fs::path>>& resolvedPaths() {
    static Locked<std::map<std::string, fs::path>> cell;
    return cell;
}

Locked<AvatarFile::WrittenHook>& writtenHook() {
    static Locked<AvatarFile::WrittenHook> cell;
    return cell;
}

Locked<AvatarFile::AddressCheck>& addressCheck() {
    static Locked<AvatarFile::AddressCheck> cell;
    return cell;
}

// A key names one file in a media folder: never a path of its own.
bool acceptableAvatarKey(std::string_view key) {
    return !key.empty() && key.find('/') == std::string_view::npos && key.find("..") == std::string_view::npos &&
           key.find('\0') == std::string_view::npos;
}

bool isHttpsUrl(std::string_view url) {
    auto colon = url.find(':');
    return colon != std::string_view::npos && asciiLower(url.substr(0, colon)) == "https";
}

// True when `candidate` is an existing file inside one of the media folders of
// `workspace`, judged on the real paths, so neither ".." nor a link leads out.
bool insideMediaFolders(const fs::path& candidate, const fs::path& workspace) {
    std::error_code ec;
    if (!fs::is_regular_file(candidate, ec)) return false;
    const fs::path real = fs::canonical(candidate, ec);
    if (ec) return false;
    for (auto folder : kAvatarMediaFolders) {
        const fs::path base = fs::canonical(workspace / folder, ec);
        if (ec) continue;
        auto [baseEnd, realAt] = std::mismatch(base.begin(), base.end(), real.begin(), real.end());
        if (baseEnd == base.end() && realAt != real.end()) return true;
    }
    return false;
}

std::optional<fs::path> existingMediaFile(const fs::path& candidate, const fs::path& workspace) {
    if (!insideMediaFolders(candidate, workspace)) return std::nullopt;
    return candidate.lexically_normal();
}

std::optional<fs::path> resolveUncached(const std::string& stored, std::string_view folder, const fs::path& workspace) {
    const std::string trimmed = utf8::trimmed(stored, false);
    if (trimmed.empty()) return std::nullopt;
    const fs::path path(trimmed);

    if (trimmed.front() == '/') {
        if (auto found = existingMediaFile(path, workspace)) return found;
    } else if (auto found = existingMediaFile(workspace / path, workspace)) {
        return found;
    }

    // The file name alone finds files whose stored path was absolute on
    // another machine or under an older layout.
    const fs::path name = path.filename();
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    if (AvatarFile::isMediaFolder(folder)) {
        if (auto found = existingMediaFile(workspace / folder / name, workspace)) return found;
    }
    const std::string holder = path.parent_path().filename().string();
    if (holder != folder && AvatarFile::isMediaFolder(holder))
        return existingMediaFile(workspace / holder / name, workspace);
    return std::nullopt;
}

}  // namespace

bool AvatarFile::isMediaFolder(std::string_view folder) {
    return std::find(kAvatarMediaFolders.begin(), kAvatarMediaFolders.end(), folder) != kAvatarMediaFolders.end();
}

std::optional<HttpResponse> AvatarFile::read(HttpRequest request, std::size_t limit) {
    // The HTTP layer refuses an announced length over its maximum before the
    // body and stops a body the moment it grows past it; zero would mean no
    // maximum there, so an empty limit lets one byte in and refuses it below.
    request.maxResponseBytes = std::max<std::size_t>(limit, 1);
    try {
        HttpResponse response = HttpClient::send(request);
        if (response.body.size() > limit) return std::nullopt;
        return response;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<std::string> AvatarFile::download(const std::string& url, const std::string& key,
                                                std::string_view folder) {
    return download(url, key, folder, DataStore::nativeDir());
}

std::optional<std::string> AvatarFile::download(const std::string& url, const std::string& key, std::string_view folder,
                                                const fs::path& workspace) {
    if (url.empty() || !acceptableAvatarKey(key) || !isMediaFolder(folder)) return std::nullopt;
    if (!isHttpsUrl(url)) return std::nullopt;

    HttpRequest request;
    request.url = url;
    request.connectTimeout = kAvatarRequestTimeout;
    request.idleTimeout = kAvatarRequestTimeout;
    request.followRedirects = true;
    guard(request);

    auto answer = read(std::move(request), kDownloadLimit);
    if (!answer || answer->status != 200 || answer->body.size() <= kSmallestPictureBytes) return std::nullopt;
    if (!ImageDecoding::canOpen(answer->body)) return std::nullopt;

    const fs::path dir = workspace / folder;
    std::error_code ignored;
    fs::create_directories(dir, ignored);  // a failure shows in the write below
    if (!writeFileAtomically(dir / (key + ".jpg"), answer->body).empty()) return std::nullopt;

    std::string relative = std::string(folder) + "/" + key + ".jpg";
    announceWritten(relative);
    return relative;
}

std::optional<fs::path> AvatarFile::resolve(const std::string& stored, std::string_view folder) {
    return resolve(stored, folder, DataStore::nativeDir());
}

std::optional<fs::path> AvatarFile::resolve(const std::string& stored, std::string_view folder,
                                            const fs::path& workspace) {
    // The key keeps the path exactly as stored, spaces included.
    std::string memoryKey = std::string(folder) + "|" + stored;
    auto remembered = resolvedPaths().mutate([&](auto& paths) -> std::optional<fs::path> {
        auto it = paths.find(memoryKey);
        if (it == paths.end()) return std::nullopt;
        return it->second;
    });
    if (remembered) return remembered;

    // The disk is consulted without the lock; two threads missing the same
    // key both look and store the same answer.
    auto found = resolveUncached(stored, folder, workspace);
    if (found) resolvedPaths().mutate([&](auto& paths) { paths[std::move(memoryKey)] = *found; });
    return found;
}

void AvatarFile::forgetResolved() {
    resolvedPaths().mutate([](auto& paths) { paths.clear(); });
}

void AvatarFile::setWrittenHook(WrittenHook hook) { writtenHook().set(std::move(hook)); }

void AvatarFile::announceWritten(const std::string& relativePath) {
    if (auto hook = writtenHook().get()) hook(relativePath);
}

void AvatarFile::guard(HttpRequest& request) {
    PublicHost::guard(request);
    if (auto check = addressCheck().get()) request.allowAddress = std::move(check);
}

void AvatarFile::setAddressCheck(AddressCheck check) { addressCheck().set(std::move(check)); }

}  // namespace tavik
