#pragma once
// The assistant's verdict on one lead's conversation, written by the service
// into the summaries row "sum_inbox_state_" + person id and only read here:
// what should happen next, why, how urgent, and how well the lead fits. The
// stored JSON has exactly the 20 keys below; decoding is strict (a missing or
// null key, another JSON type, a non-integral version or rank: no record).
// A record is shown only while it still matches the conversation (`current`).
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavik {

struct InboxTriage {
    std::int64_t version = 0;
    std::string source;
    double lastAt = 0;
    std::string stage;
    double reminder = 0;  // 0: the thread had no reminder
    bool assessmentPending = false;
    bool attention = false;
    bool sales = false;
    bool automation = false;
    std::string action;  // "reply", "followup", "delivery", "automated", "review"; else waiting
    std::string reason;
    std::string intent;
    std::vector<std::string> evidence;
    std::string fit;  // "unknown": not enough evidence
    std::vector<std::string> fitEvidence;
    std::string fitCriterion;
    std::vector<std::string> profileReasons;
    std::int64_t rank = 0;  // higher first; 300+ expiring band, 200-299 closing band
    double waitingSince = 0;
    double expiresAt = 0;

    bool operator==(const InboxTriage&) const = default;

    // The strict decode and its inverse (the same 20 keys).
    static std::optional<InboxTriage> decode(const std::string& body);
    static std::optional<InboxTriage> fromJson(const nlohmann::json& object);
    nlohmann::json toJson() const;

    // The record in `body` while it still matches the conversation: version
    // 1, not expired, `lastAt` within 1 s of the latest delivered message
    // (absent counts as 0), the same stage, and the same reminder (0 when
    // the thread has none).
    static std::optional<InboxTriage> current(const std::string& body, std::optional<double> lastAt,
                                              const std::string& stage, std::optional<double> reminder, double now);

    // The short next-action label and the multi-line explanation.
    std::string label() const;
    std::string explanation() const;

    // Whether the left row sorts before the right: higher rank (none counts
    // as 110), then the longer wait (none counts as 0), then the smaller id.
    static bool before(const std::optional<InboxTriage>& left, const std::optional<InboxTriage>& right,
                       const std::string& leftID, const std::string& rightID);
};

}  // namespace tavik
