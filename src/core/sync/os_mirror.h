#pragma once
// The change-log mirror: keeps the workspace's local store and the server's
// copy in step. Local changes go up (`pushSoon`, `tick`), other machines'
// changes come down (`pullLive`), whole tables go up once a day (`sweep`) and
// the store can be rebuilt from the server (`restore`).
//
// The calls block their caller (never call them on the main thread, nor from
// inside a body of the store). A scheduled push runs on the mirror's own
// serial queue, so scheduled passes never overlap: a commit that lands while
// one runs gets its own pass right after it.
#include "core/sync/mirror_context.h"
#include "core/sync/mirror_restore.h"
#include "core/sync/mirror_sweep.h"
#include "core/util/serial_queue.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

namespace tavik {

class Clock;
class TavikDB;

class OSMirror {
public:
    struct Options {
        // This machine's identifier; empty: `AccountCredential::deviceId()`.
        std::string deviceId;
        // The gateway request; empty: `TavikSync::callGateway` with the token
        // in the body.
        MirrorContext::Post post;
        // The account token the sweep watches; empty: `Mind::accountToken()`.
        MirrorContext::Token token;
        // Wall time of sweep rows and sweep bookkeeping, and the time the
        // push delay is counted in; null: the system clock.
        const Clock* clock = nullptr;
        // How long a scheduled push waits for more commits.
        std::chrono::milliseconds pushDelay{std::chrono::seconds(2)};
    };
    using SweepResult = MirrorSweep::Result;
    using RestoreResult = MirrorRestore::Result;

    // The mirror of the workspace's shared store.
    static OSMirror& shared();

    explicit OSMirror(TavikDB& db);
    OSMirror(TavikDB& db, Options options);
    // Ends a waiting or running pass and any request in flight.
    ~OSMirror();
    // The same, and waits for the running pass to end; later commits
    // schedule nothing. The program calls it as it quits, so no push is
    // still on the wire while the process takes itself apart.
    void close();
    OSMirror(const OSMirror&) = delete;
    OSMirror& operator=(const OSMirror&) = delete;

    // The store's commit callback: a commit by anyone but "remote" schedules
    // a push of its table.
    void onCommitted(const std::string& table, const std::string& actor);
    // Schedules one push pass after the delay; further calls while one waits
    // join it. Commits to excluded tables schedule nothing. Returns at once.
    void pushSoon(const std::string& table);
    // One push pass now, in the caller's thread.
    void tick();
    // Waits until the push passes that are due by now (on the mirror's
    // clock) have run.
    void settle();

    // Applies the server's changes after the pull cursor; the number applied
    // (0 at once while another pull runs, and on the first call, which only
    // fetches the server's position).
    int pullLive();
    std::optional<std::int64_t> pullCursor();

    // Uploads every mirrored table whole.
    SweepResult sweep();
    // Rebuilds local tables from the server's copy.
    RestoreResult restore();

    // This machine's tag on the changes it pushes.
    const std::string& deviceTag() const { return ctx_->deviceTag; }

    // Follow-ups that belong to other parts of the program: the live inbox's
    // reload and the team roster's reload. Run on the main thread.
    void setInboxReload(std::function<void(bool reuseSnapshot)> reload);
    void setTeamLoad(std::function<void()> load);

private:
    std::stop_source stop_;
    std::unique_ptr<MirrorContext> ctx_;
    std::chrono::milliseconds pushDelay_;
    Locked<bool> pushPending_;
    SerialQueue queue_;
};

}  // namespace tavik
