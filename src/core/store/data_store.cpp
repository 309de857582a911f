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

const std::filesystem::path& DataStore::nativeDir() {
    static const std::filesystem::path dir = [] {
        Emails emails;
        {
            std::lock_guard lock(gMutex);
            if (gSource) emails = gSource();
        }
        try {
            return WorkspaceStorage::directory(AppPaths::dataRoot(),
                                               WorkspaceStorage::storageEmail(emails.session, emails.remembered));
        } catch (const std::exception&) {
            systemLog("Could not establish a private workspace directory.");
            std::exit(1);
        }
    }();
    return dir;
}

}  // namespace tavik
