#pragma once
// The assistant's automatic follow-up assessment of a conversation, the
// stored state it was made for, the control record that dismisses one and the
// service's account of how a call went. All are JSON bodies of `summaries`
// rows; the inbox row queries hand the bodies and the conversation's facts to
// `active`, which says whether the assessment still applies. Decoding is
// strict: a missing key, a null or a value of another JSON type fails the
// record (a fractional number is not an integer, the text "true" is not a
// boolean). Times are compared exactly.
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace tavik {

struct AutomaticFollowUp {
    std::int64_t version = 0;  // 1: reply follow-up; any other: progress follow-up
    bool needed = false;
    std::string reason;
    std::string quote;
    std::string messageId;
    double sentAt = 0;

    bool operator==(const AutomaticFollowUp&) const = default;

    // The stored state record that carries an assessment; decoded only.
    struct State;

    // The conversation as the inbox row reads it now.
    struct Conversation {
        std::string messageId;  // newest delivered message; empty when none
        std::optional<double> lastAt;
        bool inbound = false;
        std::string stage;
        bool hidden = false;     // archived or private
        bool automated = false;  // an automation is running for the lead
        std::optional<double> expires;
        std::optional<double> reminder;
        double now = 0;
        std::optional<double> progressAt;
        std::optional<double> nextCallAt;
    };

    // The sentence shown for `reason`; empty for a key outside the table.
    std::string explanation() const;

    static std::optional<AutomaticFollowUp> fromJson(const nlohmann::json& object);
    nlohmann::json toJson() const;
    // The assessment in `body` while it still applies to the conversation and
    // `control` does not dismiss it.
    static std::optional<AutomaticFollowUp> active(const std::string& body, const std::string& control,
                                                   const Conversation& now);
};

// The stored state record that carries an assessment; decoded only.
struct AutomaticFollowUp::State {
    std::int64_t version = 0;
    std::string messageId;
    double lastAt = 0;
    std::string stage;
    double reminder = 0;  // 0: none
    double expiresAt = 0;
    std::optional<AutomaticFollowUp> followup;

    bool operator==(const State&) const = default;
    static std::optional<State> decode(const std::string& body);
};

// How a call went, by the service's account.
struct CallAttendanceEvidence {
    std::string attendance;  // "attended", "late", "no_show", "cancelled", ...
    std::string source;
    double endsAt = 0;
    double followUpAt = 0;
    bool followUpDone = false;
    std::string nextAction;
    std::string outcome;

    bool operator==(const CallAttendanceEvidence&) const = default;
    static std::optional<CallAttendanceEvidence> decode(const std::string& body);
    nlohmann::json toJson() const;
};

}  // namespace tavik
