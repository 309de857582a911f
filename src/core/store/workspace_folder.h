#pragma once
// The signed-in account's private workspace folder, fixed once per run. The
// board document store establishes it with the per-account folder rule and
// installs it here; the health services (usage counters, launch snapshots,
// the store-file watch) only read it. Until someone installs a folder, the
// storage root stands in: it is the folder the first account owns.
#include <filesystem>

namespace tavik {

class WorkspaceFolder {
public:
    static std::filesystem::path path();
    static void install(std::filesystem::path folder);
    // Whether a folder was installed (false: the storage root stands in).
    static bool installed();
};

}  // namespace tavik
