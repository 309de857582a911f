#pragma once
// Messages the gateway sends later: ask for one ("/ig/schedule"), list a
// recipient's ("/ig/scheduled") and cancel one ("/ig/unschedule"). A
// scheduled message lives only on the gateway; this keeps nothing. Every call
// blocks on the network (never on the main thread) and reports failure only
// through its result.
#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

namespace tavik {

// One scheduled message as the gateway reports it; every field is present.
struct ScheduledMessage {
    std::string id;
    std::string to;  // the recipient's igsid
    std::string text;
    double at = 0;  // seconds since 1970: when it is (or was) due
    bool cancelOnReply = true;
    std::string state = "pending";
    std::string error;
    double doneAt = 0;

    ScheduledMessage() = default;
    // Reads each key defensively: a missing or mistyped one keeps its default.
    explicit ScheduledMessage(const nlohmann::json& object);
    bool operator==(const ScheduledMessage&) const = default;
};

class IGSchedule {
public:
    struct Outcome {
        bool ok = false;
        std::string error;
        bool operator==(const Outcome&) const = default;
    };
    struct Listing {
        std::vector<ScheduledMessage> pending;
        std::vector<ScheduledMessage> done;
    };

    // `at` in seconds since 1970; sent as whole seconds.
    static Outcome schedule(const std::string& to, const std::string& text, double at, bool cancelOnReply);
    static Listing list(const std::string& to);
    static void cancel(const std::string& id);
};

}  // namespace tavik
