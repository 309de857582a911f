#pragma once
// Where the program keeps its files on this machine. `TAVIK_HOME`, when set,
// replaces every root below so that tests run inside a temporary folder.
#include <filesystem>

namespace tavik {

class AppPaths {
public:
    // The application's storage root: $XDG_DATA_HOME/tavik (or ~/.local/share/tavik).
    static std::filesystem::path dataRoot();
    // The folder shared with the widget program: $XDG_DATA_HOME/tavik-group.
    static std::filesystem::path groupRoot();
    // Preference domains: $XDG_CONFIG_HOME/tavik.
    static std::filesystem::path configRoot();
    // Cross-process markers: $XDG_RUNTIME_DIR/tavik, else the storage root.
    static std::filesystem::path runtimeDir();
};

}  // namespace tavik
