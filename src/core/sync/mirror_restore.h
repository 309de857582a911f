#pragma once
// Restore: the server's change rows from the very beginning, page after page,
// written into the local store whatever the local rows hold. Local rows the
// server does not mention stay as they are.
#include <cstdint>
#include <string>

namespace tavik {

struct MirrorContext;

class MirrorRestore {
public:
    static constexpr int kRequestsPerRestore = 500;

    struct Result {
        std::int64_t rows = 0;     // upserts written
        std::int64_t deleted = 0;  // deletes executed
        // "restored"; "incomplete: ..." when pages were left on the server or
        // rows could not be written; "Workspace access unavailable";
        // "failed: ...".
        std::string note;
        // Every page was read and every usable row written.
        bool complete = false;
    };

    // Never throws.
    static Result run(MirrorContext& ctx);

    // Whether a server row of this table and key may be written by a restore:
    // never the change log, nor the store's and the sync flows' own
    // bookkeeping in `meta` (schema version, cursors, access revision).
    static bool writable(const std::string& table, const std::string& key);
};

}  // namespace tavik
