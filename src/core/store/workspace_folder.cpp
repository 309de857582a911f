#include "core/store/workspace_folder.h"

#include "core/platform/app_paths.h"
#include "core/util/locked.h"

#include <optional>

namespace tavik {
namespace {
Locked<std::optional<std::filesystem::path>>& folder() {
    static Locked<std::optional<std::filesystem::path>> f;
    return f;
}
}  // namespace

std::filesystem::path WorkspaceFolder::path() {
    auto f = folder().get();
    return f ? *f : AppPaths::dataRoot();
}

void WorkspaceFolder::install(std::filesystem::path f) { folder().set(std::move(f)); }

bool WorkspaceFolder::installed() { return folder().get().has_value(); }

}  // namespace tavik
