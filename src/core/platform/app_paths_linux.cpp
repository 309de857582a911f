#include "core/platform/app_paths.h"

#include <cstdlib>
#include <string>

namespace tavik {
namespace fs = std::filesystem;

namespace {
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

fs::path home() {
    auto h = env("HOME");
    return h.empty() ? fs::path("/tmp") : fs::path(h);
}

fs::path xdg(const char* var, const char* fallback) {
    auto v = env(var);
    if (!v.empty() && fs::path(v).is_absolute()) return v;
    return home() / fallback;
}

fs::path testHome() {
    auto t = env("TAVIK_HOME");
    return t.empty() ? fs::path() : fs::path(t);
}
}  // namespace

fs::path AppPaths::dataRoot() {
    if (auto t = testHome(); !t.empty()) return t / "data";
    return xdg("XDG_DATA_HOME", ".local/share") / "tavik";
}

fs::path AppPaths::groupRoot() {
    if (auto t = testHome(); !t.empty()) return t / "group";
    return xdg("XDG_DATA_HOME", ".local/share") / "tavik-group";
}

fs::path AppPaths::configRoot() {
    if (auto t = testHome(); !t.empty()) return t / "config";
    return xdg("XDG_CONFIG_HOME", ".config") / "tavik";
}

fs::path AppPaths::runtimeDir() {
    if (auto t = testHome(); !t.empty()) return t / "run";
    auto r = env("XDG_RUNTIME_DIR");
    if (!r.empty() && fs::path(r).is_absolute()) return fs::path(r) / "tavik";
    return dataRoot();
}

}  // namespace tavik
