#pragma once
// The pull: the server's change rows after the pull cursor "os.mirror.pullSeq",
// page by page from "/os/pull", applied to the local store as the actor
// "remote" after the access snapshot that comes with each page. Rows whose
// local change is not pushed yet hold their page; this machine's own rows are
// skipped, unless the same pull wrote an older change of that row over them.
#include "core/store/tavik_db.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace tavik {

struct MirrorContext;

class MirrorPull {
public:
    static constexpr int kRequestsPerCall = 20;

    // What happened to one server row.
    enum class Applied {
        written,     // the row was written
        nothing,     // nothing to do (same row, gone already, unknown table)
        gateClosed,  // the store takes no writes now
        failed,      // the write was refused or rolled back
    };

    // The pull cursor; nothing when missing, empty or not a 64-bit decimal.
    static std::optional<std::int64_t> cursor(MirrorContext& ctx);
    // One pull; the number of changes applied (an access change counts one).
    // Never throws.
    static int live(MirrorContext& ctx);

    // One server row, from inside a page's piece of the database queue's work.
    static Applied applyUpsert(MirrorContext& ctx, TavikDB::Batch& batch, const std::string& table,
                               const std::string& key, const nlohmann::json& row);
    static Applied applyDelete(MirrorContext& ctx, TavikDB::Batch& batch, const std::string& table,
                               const std::string& key);

    // The identities (table, U+001F, key values joined by "|") of the local
    // changes that the push has not delivered yet, as far as its next batch.
    static std::set<std::string> unpushed(MirrorContext& ctx);

    // The follow-ups of applied rows, on the main thread: inbox reload after
    // an access change, team roster reload after "team" rows, the automation
    // notice after rows of "automation..." tables.
    static void followUps(MirrorContext& ctx, bool accessChanged, const std::set<std::string>& tables);
};

}  // namespace tavik
