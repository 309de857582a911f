#include "core/platform/app_info.h"

#include <sys/utsname.h>

#include <cctype>
#include <fstream>

namespace tavik {

std::string AppInfo::version() {
#ifdef TAVIK_VERSION
    return TAVIK_VERSION;
#else
    return "0.1";
#endif
}

std::optional<std::string> AppInfo::build() {
#ifdef TAVIK_BUILD_NUMBER
    return std::string(TAVIK_BUILD_NUMBER);
#else
    return std::nullopt;
#endif
}

std::string AppInfo::osVersion() {
    std::ifstream in("/etc/os-release");
    std::string line, name, versionId;
    auto unquote = [](std::string v) {
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'')) v = v.substr(1, v.size() - 2);
        return v;
    };
    while (std::getline(in, line)) {
        if (line.rfind("NAME=", 0) == 0) name = unquote(line.substr(5));
        if (line.rfind("VERSION_ID=", 0) == 0) versionId = unquote(line.substr(11));
    }
    if (name.empty()) {
        struct utsname u {};
        if (uname(&u) != 0) return "Linux";
        name = u.sysname;
        versionId = u.release;
    }
    // Major and minor only, as the patch level says little about the system.
    size_t dot = versionId.find('.');
    if (dot != std::string::npos) {
        size_t end = dot + 1;
        while (end < versionId.size() && std::isdigit(static_cast<unsigned char>(versionId[end]))) ++end;
        versionId = versionId.substr(0, end);
    }
    return versionId.empty() ? name : name + " " + versionId;
}

}  // namespace tavik
