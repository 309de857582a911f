#include "core/store/workspace_storage.h"

#include "core/platform/atomic_file.h"
#include "core/util/ascii.h"
#include "core/util/hex.h"

#include <openssl/evp.h>

#include <sys/stat.h>

namespace tavik {
namespace fs = std::filesystem;

namespace {

std::string normalise(const std::string& email) {
    auto first = email.find_first_not_of(" \t\r\n\v\f");
    if (first == std::string::npos) return {};
    auto last = email.find_last_not_of(" \t\r\n\v\f");
    return asciiLower(email.substr(first, last - first + 1));
}

void makePrivateFolder(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) throw fs::filesystem_error("could not create folder", dir, ec);
    if (::chmod(dir.c_str(), 0700) != 0) {
        throw fs::filesystem_error("could not set folder permissions", dir,
                                   std::error_code(errno, std::generic_category()));
    }
}

void writeMarker(const fs::path& file, const std::string& text) {
    auto error = writeFileAtomically(file, text);
    if (!error.empty()) {
        throw fs::filesystem_error("could not write the owner marker: " + error, file,
                                   std::make_error_code(std::errc::io_error));
    }
}

}  // namespace

std::string WorkspaceStorage::key(const std::string& email) {
    auto text = normalise(email);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(text.data(), text.size(), digest, &len, EVP_sha256(), nullptr);
    return hexLower(digest, len);
}

std::optional<std::string> WorkspaceStorage::storageEmail(const std::optional<std::string>& sessionEmail,
                                                          const std::optional<std::string>& rememberedEmail) {
    const auto& chosen = sessionEmail ? sessionEmail : rememberedEmail;
    if (!chosen) return std::nullopt;
    auto text = normalise(*chosen);
    if (text.empty() || text.find('@') == std::string::npos) return std::nullopt;
    return text;
}

fs::path WorkspaceStorage::directory(const fs::path& root, const std::optional<std::string>& email) {
    makePrivateFolder(root);
    const auto markerFile = root / kOwnerMarker;
    const auto marker = readFile(markerFile);
    std::optional<std::string> account;
    if (email && !email->empty()) account = key(*email);
    const auto own = [&](const std::string& name) {
        auto dir = root / "account-workspaces" / name;
        makePrivateFolder(root / "account-workspaces");
        makePrivateFolder(dir);
        return dir;
    };

    if (!marker) {
        if (account) {
            writeMarker(markerFile, *account);
            return root;
        }
        writeMarker(markerFile, kUnclaimed);
        return own("signed-out");
    }
    if (!account) return own("signed-out");
    if (*marker == *account) return root;
    return own(*account);
}

bool WorkspaceStorage::matchesSession(const std::optional<std::string>& workspaceEmail,
                                      const std::optional<std::string>& signedInEmail) {
    auto a = storageEmail(workspaceEmail, std::nullopt);
    auto b = storageEmail(signedInEmail, std::nullopt);
    return a && b && *a == *b;
}

}  // namespace tavik
