#pragma once
// The one way the JSON document stores save their files: the file on disk is
// always either the old or the new version, and a save that fails stays
// visible in the health log (area "persist." + the store's name) until the
// next save of the same store succeeds. Creates no folders; the caller makes
// sure the folder exists. Safe from any thread.
#include <filesystem>
#include <string>
#include <string_view>

namespace tavik {

class Persist {
public:
    // True when the file was written.
    static bool write(std::string_view bytes, const std::filesystem::path& url, const std::string& name);
};

}  // namespace tavik
