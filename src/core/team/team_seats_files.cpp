// The organisation's files in the workspace folder: the cache of its details
// per workspace identity, and the logo, named after its own content so it is
// written once and never rewritten.
#include "core/store/persist.h"
#include "core/team/image_decoding.h"
#include "core/team/team_seats.h"
#include "core/team/team_text.h"
#include "core/util/base64.h"
#include "core/util/hex.h"
#include "core/util/utf8.h"

#include <openssl/evp.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace tavik {
namespace {

constexpr const char* kPngPrefix = "data:image/png;base64,";
constexpr std::size_t kMaxLogoText = 349999;

std::string sha256Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    return hexLower(digest, length);
}

std::string textOf(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : "";
}

}  // namespace

std::filesystem::path TeamSeats::organizationFolder() const { return folder_ / "organization"; }

std::filesystem::path TeamSeats::cacheFile() const { return organizationFolder() / (sha256Hex(identity_) + ".json"); }

nlohmann::json TeamSeats::readCache(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return nullptr;
    std::stringstream text;
    text << in.rdbuf();
    return nlohmann::json::parse(text.str(), nullptr, false);
}

void TeamSeats::writeCache(const std::filesystem::path& file, const nlohmann::json& value) {
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    if (error) return;
    Persist::write(value.dump(), file, "organization");
}

void TeamSeats::takeOrganization(const nlohmann::json& organization) {
    about_ = textOf(organization, "about");
    website_ = textOf(organization, "website");
    logo_ = textOf(organization, "logo");
    logoPath_.clear();
    if (logo_.rfind(kPngPrefix, 0) != 0 || logo_.size() > kMaxLogoText) return;
    const std::string_view encoded = std::string_view(logo_).substr(std::string_view(kPngPrefix).size());
    auto bytes = encoded.empty() ? std::nullopt : base64Decode(encoded);
    if (!bytes || !ImageDecoding::canOpen(*bytes)) return;
    std::error_code error;
    std::filesystem::create_directories(organizationFolder(), error);
    if (error) return;
    auto file = organizationFolder() / (sha256Hex(*bytes) + ".png");
    if (std::filesystem::exists(file, error) || Persist::write(*bytes, file, "organization")) {
        logoPath_ = file.string();
    }
}

std::optional<std::string> TeamSeats::normalizedWebsite(const std::string& website) {
    auto site = utf8::trimmed(website);
    if (site.empty()) return site;
    if (site.find("://") == std::string::npos) site = "https://" + site;
    constexpr std::string_view scheme = "https://";
    if (site.rfind(scheme, 0) != 0) return std::nullopt;
    for (unsigned char c : site) {
        if (c <= 0x20 || c == 0x7F) return std::nullopt;
    }
    auto rest = std::string_view(site).substr(scheme.size());
    auto authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.find('@') != std::string_view::npos) return std::nullopt;
    auto host = authority;
    if (!host.empty() && host.front() == '[') return std::nullopt;  // a bare address has no dotted name
    if (auto colon = host.rfind(':'); colon != std::string_view::npos) {
        auto port = host.substr(colon + 1);
        for (char c : port) {
            if (c < '0' || c > '9') return std::nullopt;
        }
        host = host.substr(0, colon);
    }
    if (host.empty() || host.find('.') == std::string_view::npos) return std::nullopt;
    return site;
}

}  // namespace tavik
