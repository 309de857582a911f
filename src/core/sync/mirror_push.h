#pragma once
// The push of the change log to the server: the rows logged after the push
// cursor "os.mirror.seq", merged per row, sent with their current content to
// "/os/push" in batches; when nothing is left, the daily whole-table sweep.
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavik {

struct MirrorContext;

class MirrorPush {
public:
    // One row's changes to push, merged over the batch (in memory only).
    struct Entry {
        std::int64_t seq = 0;
        std::string tbl;
        std::string key;
        std::string op;
        std::string actor;
        double at = 0;
        std::optional<std::vector<std::string>> fields;  // nothing: the whole row
    };
    struct Ledger {
        std::vector<Entry> entries;
        std::int64_t highest = 0;  // the highest seq read, skipped rows included
    };

    static constexpr int kBatchRows = 2000;
    static constexpr int kBatchesPerPass = 5;
    static constexpr double kSweepInterval = 86'400;

    // The next batch of local changes after `cursor`, on the database queue.
    static Ledger ledger(MirrorContext& ctx, std::int64_t cursor);
    // The push cursor; 0 when missing or not a decimal integer.
    static std::int64_t cursor(MirrorContext& ctx);
    // The change objects of "/os/push" for the entries (entries whose row
    // cannot be keyed or no longer exists drop out).
    static nlohmann::json changeObjects(MirrorContext& ctx, const std::vector<Entry>& entries);

    // One push pass; never throws.
    static void pass(MirrorContext& ctx);

    // Whether a logged change is the server's own (applied by the pull or
    // replayed by a restore) and so never goes back.
    static bool fromServer(const std::string& op, const std::string& actor);
};

}  // namespace tavik
