#include "core/gateway/link_upload.h"

#include "core/gateway/tavik_sync.h"
#include "core/net/json_fields.h"
#include "core/util/ascii.h"
#include "core/util/base64.h"
#include "core/util/byte_count.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <fstream>
#include <system_error>
#include <utility>

namespace tavik {
namespace {

constexpr const char* kUploadUnreadable = "That file could not be read.";
constexpr const char* kUploadEmpty = "That file is empty.";
constexpr const char* kUploadNoLink = "The gateway did not return a link.";
constexpr const char* kUploadOctetStream = "application/octet-stream";

// The usual type of a file by its extension (lower case, without the dot).
constexpr std::array<std::pair<std::string_view, std::string_view>, 34> kUploadTypesByExtension = {{
    {"pdf", "application/pdf"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"heic", "image/heic"},
    {"heif", "image/heif"},
    {"tif", "image/tiff"},
    {"tiff", "image/tiff"},
    {"svg", "image/svg+xml"},
    {"m4a", "audio/mp4"},
    {"aac", "audio/aac"},
    {"mp3", "audio/mpeg"},
    {"wav", "audio/wav"},
    {"ogg", "audio/ogg"},
    {"mp4", "video/mp4"},
    {"m4v", "video/x-m4v"},
    {"mov", "video/quicktime"},
    {"txt", "text/plain"},
    {"md", "text/markdown"},
    {"markdown", "text/markdown"},
    {"csv", "text/csv"},
    {"html", "text/html"},
    {"json", "application/json"},
    {"rtf", "text/rtf"},
    {"doc", "application/msword"},
    {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {"xls", "application/vnd.ms-excel"},
    {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {"ppt", "application/vnd.ms-powerpoint"},
    {"pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
    {"key", "application/x-iwork-keynote-sffkey"},
    {"zip", "application/zip"},
}};

std::string uploadTypeByExtension(const std::filesystem::path& file) {
    std::string extension = file.extension().string();
    if (extension.size() < 2) return kUploadOctetStream;
    extension = asciiLower(extension.substr(1));
    for (const auto& [ext, type] : kUploadTypesByExtension) {
        if (ext == extension) return std::string(type);
    }
    return kUploadOctetStream;
}

LinkUpload::Result uploadFailed(std::string name, std::int64_t bytes, std::string note) {
    return {.url = {}, .name = std::move(name), .bytes = bytes, .note = std::move(note)};
}

LinkUpload::Result uploadTooLarge(std::string name, std::int64_t bytes) {
    return uploadFailed(std::move(name), bytes,
                        "That file is " + fileByteCount(bytes) + ". The limit is " +
                            fileByteCount(LinkUpload::kLimitBytes) +
                            " — host it somewhere and paste the link instead.");
}

bool uploadStartsWith(std::string_view bytes, std::initializer_list<unsigned char> signature, std::size_t at = 0) {
    std::size_t i = at;
    for (unsigned char c : signature) {
        if (static_cast<unsigned char>(bytes[i++]) != c) return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> LinkUpload::sniff(std::string_view bytes) {
    if (bytes.size() < 12) return std::nullopt;
    if (uploadStartsWith(bytes, {0x25, 0x50, 0x44, 0x46})) return "application/pdf";
    if (uploadStartsWith(bytes, {0x47, 0x49, 0x46})) return "image/gif";
    if (uploadStartsWith(bytes, {0x52, 0x49, 0x46, 0x46}) && uploadStartsWith(bytes, {0x57, 0x45, 0x42, 0x50}, 8))
        return "image/webp";
    if (uploadStartsWith(bytes, {0x89, 0x50, 0x4E, 0x47})) return "image/png";
    if (uploadStartsWith(bytes, {0xFF, 0xD8, 0xFF})) return "image/jpeg";
    return std::nullopt;
}

LinkUpload::Result LinkUpload::send(const std::filesystem::path& file, bool teamAttachment, std::stop_token stop) {
    const std::string name = file.filename().string();

    // Only a regular file: a folder, a pipe or a device is not read (a pipe
    // could block for ever). The size is checked before anything is read.
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return uploadFailed(name, 0, kUploadUnreadable);
    const auto size = std::filesystem::file_size(file, error);
    if (error) return uploadFailed(name, 0, kUploadUnreadable);
    if (size > static_cast<std::uintmax_t>(kLimitBytes)) return uploadTooLarge(name, static_cast<std::int64_t>(size));
    std::ifstream in(file, std::ios::binary);
    if (!in) return uploadFailed(name, 0, kUploadUnreadable);
    // Read to the end, not to the measured size: the file may have changed
    // since. One byte past the limit is enough to refuse it.
    std::string data;
    data.reserve(static_cast<std::size_t>(size));
    std::array<char, 64 * 1024> chunk{};
    while (in && static_cast<std::int64_t>(data.size()) <= kLimitBytes) {
        in.read(chunk.data(), chunk.size());
        data.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) return uploadFailed(name, 0, kUploadUnreadable);
    const auto bytes = static_cast<std::int64_t>(data.size());
    if (bytes == 0) return uploadFailed(name, 0, kUploadEmpty);
    if (bytes > kLimitBytes) {
        const auto now = std::filesystem::file_size(file, error);
        return uploadTooLarge(name, error ? bytes : std::max(bytes, static_cast<std::int64_t>(now)));
    }

    const std::string type = sniff(data).value_or(uploadTypeByExtension(file));
    nlohmann::json body = {
        {"scope", teamAttachment ? "team" : "public"}, {"name", name}, {"type", type}, {"data", base64Encode(data)}};
    data.clear();
    data.shrink_to_fit();

    nlohmann::json answer;
    try {
        answer = TavikSync::call("/files/upload", body, false, std::move(stop));
    } catch (const std::exception& e) {
        return uploadFailed(name, bytes, std::string("Upload failed: ") + e.what());
    }
    if (auto url = textField(answer, "url"); url && !url->empty()) {
        return {.url = *url, .name = name, .bytes = bytes, .note = {}};
    }
    if (auto reason = textField(answer, "error"); reason && !reason->empty()) {
        return uploadFailed(name, bytes, "The gateway refused it: " + *reason);
    }
    return uploadFailed(name, bytes, kUploadNoLink);
}

}  // namespace tavik
