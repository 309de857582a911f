#pragma once
// Decides, on its own timer, whether the assistant should speak up unasked
// with one of its observations about the business, and hands the chosen
// notice to the notice display with a short chime. Also carries scripted
// notices: a world's lesson, shown at most once per machine (`teach`), and
// any text offered through `offer`.
//
// Every threshold is a preference with a default; what has fired and what has
// been said survive relaunches in the preferences. All calls are made on the
// main thread; timers hand their work to it.
#include "core/util/main_thread.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavik {

class Clock;
class SerialQueue;

struct TavikNoticeItem {
    std::string id;
    std::string kind;
    std::string claim;
    std::vector<std::string> evidence;
    double severity = 0;
    bool operator==(const TavikNoticeItem&) const = default;
};

class NoticeEngine {
public:
    // The index's open observations, most severe first, at most `limit`, each
    // an object with "id", "kind", "severity", "claim", "evidence", "lastSeenAt", ...
    using Observations = std::function<nlohmann::json(int limit)>;
    // Whether the assistant's chat panel is on screen.
    using ChatOpen = std::function<bool()>;

    static constexpr double kTimerSeconds = 600;
    static constexpr double kArrivalSeconds = 2.6;
    // A notice that no display has put on screen within this time is dropped,
    // so one unshowable notice cannot silence every later one.
    static constexpr double kUnshownTimeoutSeconds = 600;

    static NoticeEngine& shared();
    explicit NoticeEngine(const Clock& clock);
    NoticeEngine();
    ~NoticeEngine();
    NoticeEngine(const NoticeEngine&) = delete;
    NoticeEngine& operator=(const NoticeEngine&) = delete;

    void setObservations(Observations source);
    void setChatOpen(ChatOpen probe);
    // The display installs the chime it plays (none: the engine runs silently).
    void setChime(std::function<void()> chime);

    // (Re)starts the consider timer: the first consider runs 600 s later.
    void start();
    void consider(bool ignoreTiming, bool ignoreQuality);
    void offer(const std::string& id, const std::string& text, bool once);
    void teach(const std::string& world);

    // The display's side: it puts `pending` on screen (`shown`) and clears it on dismissal.
    const std::optional<TavikNoticeItem>& pending() const { return pending_; }
    bool justArrived() const { return justArrived_; }
    const std::optional<std::string>& lastRefusal() const { return lastRefusal_; }
    double launchedAt() const { return launchedAt_; }
    bool soundLoaded() const { return static_cast<bool>(chime_); }
    void shown();
    void dismiss();

    // Told on the main thread whenever `pending` or `justArrived` changes.
    void setOnChange(std::function<void()> onChange);

    static const std::map<std::string, std::string>& lessons();

private:
    void refuse(const std::string& why);
    void present(TavikNoticeItem item);
    void expireUnshown(double now);
    void changed();
    std::uint64_t schedule(double seconds, std::function<void()> work);
    void tick(std::uint64_t generation);

    const Clock& clock_;
    double launchedAt_;
    std::optional<TavikNoticeItem> pending_;
    double pendingSince_ = 0;
    bool pendingShown_ = false;
    bool justArrived_ = false;
    std::uint64_t arrival_ = 0;  // which arrival the pending reset belongs to
    std::optional<std::string> lastRefusal_;
    Observations observations_;
    ChatOpen chatOpen_;
    std::function<void()> chime_;
    std::function<void()> onChange_;
    std::uint64_t timerGeneration_ = 0;
    PostGuard guard_;
    struct TimerTokens;
    std::shared_ptr<TimerTokens> timerTokens_;
    std::unique_ptr<SerialQueue> timers_;
};

}  // namespace tavik
