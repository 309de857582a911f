#include "support/temp_home.h"

#include <cstdlib>
#include <stdexcept>

namespace tavik::test {
namespace fs = std::filesystem;

namespace {
fs::path makeTemp() {
    auto base = fs::temp_directory_path() / "tavik-test-XXXXXX";
    std::string tmpl = base.string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    return tmpl;
}
}  // namespace

TempDir::TempDir() : path_(makeTemp()) {}
TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

TempHome::TempHome() : path_(makeTemp()) {
    if (const char* prev = std::getenv("TAVIK_HOME")) {
        previous_ = prev;
        hadPrevious_ = true;
    }
    setenv("TAVIK_HOME", path_.c_str(), 1);
}

TempHome::~TempHome() {
    if (hadPrevious_)
        setenv("TAVIK_HOME", previous_.c_str(), 1);
    else
        unsetenv("TAVIK_HOME");
    std::error_code ec;
    fs::remove_all(path_, ec);
}

}  // namespace tavik::test
