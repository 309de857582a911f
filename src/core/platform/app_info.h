#pragma once
// What this program and the system under it call themselves, for reports.
#include <optional>
#include <string>

namespace tavik {

class AppInfo {
public:
    // The build's version ("CFBundleShortVersionString"'s stand-in), "0.1" when unset.
    static std::string version();
    // The build number ("CFBundleVersion"'s stand-in), nothing when the build set none.
    static std::optional<std::string> build();
    // The system's name and its major.minor version, e.g. "Debian GNU/Linux 12".
    static std::string osVersion();
};

}  // namespace tavik
