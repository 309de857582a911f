#pragma once
// Shows the other side of an Instagram conversation that the user is
// writing: "typing_on" and "typing_off" through the gateway's "/ig/typing".
// The composer calls `typing` on every change of a non-blank draft,
// `stopped` when the draft turns blank and `left` when it leaves the
// conversation. Best effort: nothing the user sees depends on the outcome.
//
// "typing_on" goes out at most once every 8 s per thread (on the injected
// clock); a thread's recipient is looked up once and remembered, and a
// thread whose person has no igsid stays silent for the rest of the run.
// The calls return at once; lookups and requests run on the object's own
// queue, and the state they share sits under a lock.
#include "core/util/clock.h"
#include "core/util/locked.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace tavik {

class SerialQueue;
class TavikDB;

class IGTyping {
public:
    static constexpr double kThrottleSeconds = 8;
    static constexpr int kRequestSeconds = 6;

    struct Options {
        const Clock* clock = nullptr;  // null: the system clock
        TavikDB* db = nullptr;         // null: the workspace store
        // Finds a person's igsid; null: `IGSend::recipient` on `db`.
        std::function<std::optional<std::string>(const std::string& person)> recipient;
        // Whether the workspace's Instagram account is connected. Null: counts
        // as connected (the gateway's own answer decides); the shared typing
        // asks the Instagram link's last status.
        std::function<bool()> connected;
    };

    static IGTyping& shared();
    explicit IGTyping(Options options);
    ~IGTyping();
    IGTyping(const IGTyping&) = delete;
    IGTyping& operator=(const IGTyping&) = delete;

    void typing(const std::string& thread, const std::string& person);
    void stopped(const std::string& thread, const std::string& person);
    void left(const std::string& thread);

    // Waits until the lookups and requests started so far have finished.
    void settle();

private:
    struct State {
        std::map<std::string, double> typingOn;     // thread -> when "typing_on" last went
        std::map<std::string, std::string> cached;  // thread -> igsid
        std::set<std::string> withoutRecipient;     // threads whose person has no igsid
    };

    bool connected() const;
    void fire(const std::string& action, const std::string& thread, const std::string& person);
    void post(const std::string& action, const std::string& igsid);
    // The request itself, on the object's queue.
    static void postNow(const std::string& action, const std::string& igsid);

    Options options_;
    const Clock& clock_;
    Locked<State> state_;
    std::unique_ptr<SerialQueue> work_;
};

}  // namespace tavik
