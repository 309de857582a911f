#include "core/store/persist.h"

#include "core/platform/atomic_file.h"
#include "core/store/store_faults.h"

namespace tavik {

bool Persist::write(std::string_view bytes, const std::filesystem::path& url, const std::string& name) {
    const std::string area = "persist." + name;
    auto error = writeFileAtomically(url, bytes);
    if (!error.empty()) {
        StoreFaults::note(area, "could not save " + url.filename().string() + ": " + error);
        return false;
    }
    StoreFaults::clear(area);
    return true;
}

}  // namespace tavik
