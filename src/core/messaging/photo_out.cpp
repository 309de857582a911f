#include "core/messaging/photo_out.h"

#include "core/messaging/picture_sync.h"
#include "core/store/data_store.h"
#include "core/util/ascii.h"
#include "core/util/uuid.h"

namespace tavik {
namespace fs = std::filesystem;

std::optional<std::string> PhotoOut::keep(const fs::path& picked) {
    return keep(picked, DataStore::nativeDir(), [](const std::string& path) { PictureSync::uploadSoon(path); });
}

std::optional<std::string> PhotoOut::keep(const fs::path& picked, const fs::path& workspace,
                                          const std::function<void(const std::string&)>& queue) {
    const fs::path folder = workspace / "ig-media";
    std::error_code ignored;
    fs::create_directories(folder, ignored);  // a real failure shows in the copy
    std::string extension = asciiLower(picked.extension().string());
    if (!extension.empty()) extension.erase(0, 1);
    if (extension.empty()) extension = "jpg";
    const std::string name = "out_" + uuidV4(UuidCase::lower) + "." + extension;
    std::error_code ec;
    if (!fs::copy_file(picked, folder / name, fs::copy_options::none, ec) || ec) return std::nullopt;
    std::string relative = "ig-media/" + name;
    if (queue) queue(relative);
    return relative;
}

}  // namespace tavik
