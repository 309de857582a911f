#pragma once
// The workspace's AI allowance as the gateway reports it, and the one notice
// (if any) the user is shown for it: nothing while AI use is unrestricted, a
// warning while the allowance runs low, a limit notice once AI is no longer
// available. Pure values; usable from any thread.
#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

namespace tavik {

struct AIUsageNotice {
    // Names the situation; a dismissal is remembered by it.
    std::string id;
    std::string title;
    std::string message;
    std::string detail;
    bool canDismiss = false;

    bool operator==(const AIUsageNotice&) const = default;

    struct Allowance {
        std::string state;  // "available", "warning", "critical" or "exhausted"
        long long usedPercent = 0;
        std::optional<double> resetsAt;
        std::optional<std::string> notice;
        bool aiAvailable = false;

        // Strict reading of the gateway's object: a missing required key or a
        // value of the wrong type throws `Error` in the domain "tavik.decoding".
        static Allowance fromJson(const nlohmann::json& object);
    };

    // The notice for an allowance, or nothing to show. Throws
    // `UrlError(cannotParseResponse)` for an unknown state or a used share
    // outside 0 to 100.
    static std::optional<AIUsageNotice> workspace(const Allowance& allowance);

    // A reset time as it appears in a notice id: the shortest decimal form that
    // reads back as the same number, always with a fractional part.
    static std::string decimalText(double value);
};

}  // namespace tavik
