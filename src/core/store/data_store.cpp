#include "core/store/data_store.h"

#include "core/platform/app_paths.h"
#include "core/platform/system_log.h"
#include "core/store/workspace_storage.h"

#include <cstdlib>
#include <mutex>

namespace tavik {
namespace {
std::mutex gMutex;
std::function<DataStore::Emails()> gSource;
}  // namespace

void DataStore::setEmailSource(std::function<Emails()> source) {
    std::lock_guard lock(gMutex);
    gSource = std::move(source);
}

namespace {

struct Workspace {
    std::optional<std::string> email;
    std::filesystem::path dir;
};

const Workspace& workspace() {
    static const Workspace chosen = [] {
        DataStore::Emails emails;
        {
            std::lock_guard lock(gMutex);
            if (gSource) emails = gSource();
        }
        Workspace w;
        w.email = WorkspaceStorage::storageEmail(emails.session, emails.remembered);
        try {
            w.dir = WorkspaceStorage::directory(AppPaths::dataRoot(), w.email);
        } catch (const std::exception&) {
            systemLog("Could not establish a private workspace directory.");
            std::exit(1);
        }
        return w;
    }();
    return chosen;
}

}  // namespace

const std::filesystem::path& DataStore::nativeDir() { return workspace().dir; }

const std::optional<std::string>& DataStore::workspaceEmail() { return workspace().email; }

std::filesystem::path DataStore::appSupportDir() { return AppPaths::dataRoot() / "legacy-web"; }

}  // namespace tavik
