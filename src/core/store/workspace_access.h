#pragma once
// What the server grants this member of the workspace: the latest access
// snapshot, role and permission answers from it, and the removal of every
// local row outside the grant for anybody but an owner.
#include <nlohmann/json_fwd.hpp>

#include <string>

namespace tavik {

class TavikDB;

class WorkspaceAccess {
public:
    // Filters the store for the snapshot when its revision is new, then makes
    // it current. False when the snapshot lacks a revision or a role, or the
    // filter could not commit (then nothing was removed).
    static bool apply(const nlohmann::json& snapshot, TavikDB& db);
    static bool apply(const nlohmann::json& snapshot);

    // Records the snapshot's revision as done, once its filter has committed
    // in this process (or it was already the stored one).
    static void acknowledge(const nlohmann::json& snapshot, TavikDB& db);
    static void acknowledge(const nlohmann::json& snapshot);

    static std::string role(const std::string& fallback, const std::string& identity);
    static bool permits(const std::string& permission, const std::string& role, const std::string& identity);

    // Forget the in-memory snapshot (tests).
    static void resetForTesting();
};

}  // namespace tavik
