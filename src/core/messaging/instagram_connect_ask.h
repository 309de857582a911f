#pragma once
// Asking the workspace owner, once, to connect the workspace's Instagram
// account: whether to ask now, the asked-once flag, and the connect card's
// flow (start the browser approval through the link, watch the link until
// the connection is ready or the attempt is over, leave). Headless: the card
// and the setup card draw this state.
#include "core/util/main_thread.h"
#include "core/util/observed.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tavik {

class DelayScheduler;
class InstagramLink;
class TavikDB;

// Where the Instagram step stands; shared by the connect card and the setup card.
enum class ConnectState { ready, connecting, connected };

struct InstagramConnectAsk {
    // Meta value set to "1" once the owner was asked; only "1" counts.
    static constexpr const char* kAskedKey = "os.ig.connect.asked";

    // Only the owner, only once the link has a status, only while it is not
    // ready for the inbox, and only when the flag is not "1".
    static bool shouldAsk();
    static bool shouldAsk(InstagramLink& link, TavikDB& db);
    // Stores the flag (a local write, not a logged change).
    static void markAsked();
    static void markAsked(TavikDB& db);
};

// The connect card's flow. Lives on the main thread, as long as the card.
class InstagramConnectFlow {
public:
    static constexpr double kWatchSeconds = 0.4;
    static constexpr const char* kNotReadyText =
        "Instagram is linked, but messaging isn't ready yet. Try connecting again and allow access to messages.";

    struct Options {
        InstagramLink* link = nullptr;        // null: the shared link
        TavikDB* db = nullptr;                // null: the workspace store
        DelayScheduler* scheduler = nullptr;  // null: the program's main-thread scheduler
        std::function<void()> done;           // the host's: the user left the card
    };

    explicit InstagramConnectFlow(Options options);
    // Stops the watch; the link's own attempt goes on.
    ~InstagramConnectFlow();
    InstagramConnectFlow(const InstagramConnectFlow&) = delete;
    InstagramConnectFlow& operator=(const InstagramConnectFlow&) = delete;

    Observed<ConnectState> state{ConnectState::ready};
    Observed<std::optional<std::string>> error;

    // The card came on screen: one status read; a ready link shows as connected.
    void appeared();
    // The main action from `ready`: start (or join) the link's attempt and watch it.
    void beginConnection();
    // Leaving: stop the watch, cancel the link's attempt while connecting,
    // mark the owner asked and call `done`.
    void dismiss();
    // The card went away: only the watch stops.
    void disappeared();

    bool watching() const { return watchId_ != 0; }

private:
    void look(std::uint64_t id);
    DelayScheduler& scheduler() const;
    InstagramLink& link() const;

    Options options_;
    std::uint64_t watchId_ = 0;
    std::uint64_t nextWatch_ = 0;
    std::uint64_t appearance_ = 0;  // the refresh of the current appearance
    std::uint64_t nextAppearance_ = 0;
    PostGuard guard_;
};

}  // namespace tavik
