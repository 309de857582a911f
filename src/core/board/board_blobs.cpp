// Long card values live in blob files named by their content, beside the
// board document: a save writes each new one once, a load reads them back.
#include "core/board/board_store.h"

#include "core/board/board_cards.h"
#include "core/platform/atomic_file.h"
#include "core/platform/system_log.h"
#include "core/store/persist.h"
#include "core/util/stable_hash.h"
#include "core/util/utf8.h"

namespace tavik {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr const char* kBlobPrefix = "@blob:";

// Only names the writer makes: a reference can never reach outside the folder.
bool blobNameValid(const std::string& name) {
    if (name.empty() || name.size() > 16) return false;
    for (char c : name)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace

json BoardStore::externalizeForDisk(const json& boards, const fs::path& blobDir) {
    json out = boards;
    bool madeFolder = false;
    forEachCardData(out, [&](json&, json& data) {
        for (auto& [key, value] : data.items()) {
            if (!value.is_string()) continue;
            const auto& text = value.get_ref<const std::string&>();
            if (text.size() < kBlobBytes || text.rfind(kBlobPrefix, 0) == 0) continue;
            const std::string name = contentHash(text);
            const fs::path file = blobDir / name;
            std::error_code ec;
            if (!fs::exists(file, ec)) {
                if (!madeFolder) {
                    fs::create_directories(blobDir, ec);
                    madeFolder = true;
                }
                Persist::write(text, file, "export");
            } else if (readFile(file) != text) {
                // Two texts can share a 64-bit name; a file holding other
                // bytes is not this text, which then stays inline.
                continue;
            }
            if (fs::exists(file, ec)) value = kBlobPrefix + name;
        }
    });
    return out;
}

json BoardStore::resolveBlobs(json boards, const fs::path& blobDir) {
    forEachCardData(boards, [&](json&, json& data) {
        for (auto& [key, value] : data.items()) {
            if (!value.is_string()) continue;
            const auto& text = value.get_ref<const std::string&>();
            if (text.rfind(kBlobPrefix, 0) != 0) continue;
            const std::string name = text.substr(std::string(kBlobPrefix).size());
            std::optional<std::string> bytes;
            if (blobNameValid(name)) bytes = readFile(blobDir / name);
            if (bytes && utf8::isValid(*bytes)) {
                value = std::move(*bytes);
            } else {
                systemLog("tavik.native: MISSING BLOB " + name + " for data." + key + " — marker left in place");
            }
        }
    });
    return boards;
}

}  // namespace tavik
