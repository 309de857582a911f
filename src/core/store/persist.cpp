#include "core/store/persist.h"

#include "core/platform/atomic_file.h"
#include "core/store/health_log.h"

namespace tavik {

bool Persist::write(std::string_view bytes, const std::filesystem::path& url, const std::string& name) {
    const std::string area = "persist." + name;
    auto error = writeFileAtomically(url, bytes);
    if (!error.empty()) {
        HealthLog::shared().note(area, "could not save " + url.filename().string() + ": " + error, true);
        return false;
    }
    HealthLog::shared().clear(area);
    return true;
}

}  // namespace tavik
