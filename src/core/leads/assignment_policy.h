#pragma once
// The workspace's lead assignment policy (how new leads are split between
// teammates in the setter and closer slots) and the snapshot the gateway
// answers with. Plain values held in memory only; the server routes leads, the
// program edits, previews and saves the policy.
//
// JSON: the keys are the field names exactly. Encoding writes every field
// except an absent evidence `rate`. Decoding is strict: every key is required
// (only `rate` may be missing or null) and must hold its exact JSON kind (no
// float or boolean is read as an integer, no integer as a flag); one bad key
// anywhere fails the whole value, with a description naming where. Text
// values outside the known sets (a plan mode the program does not know) are
// kept and sent back unchanged.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tavik {

struct AssignmentMember {
    std::string id;
    int share = 0;        // whole percent of the slot's new leads; 0 takes none
    bool paused = false;  // no new leads; existing ones stay
    bool locked = false;  // share kept while others are balanced or moved
    int capacity = 20;    // open-lead limit
    int min = 0;          // bounds for balancing and weekly adjustment
    int max = 100;

    // A member for a teammate, every other field at its default.
    static AssignmentMember forTeammate(std::string id);

    bool operator==(const AssignmentMember&) const = default;
    nlohmann::json toJson() const;
    static std::optional<AssignmentMember> fromJson(const nlohmann::json& j, std::string& error);
    // The same, naming a failure's place from `at` ("policy.setter").
    static std::optional<AssignmentMember> decodeAt(const nlohmann::json& j, std::string& error, const std::string& at);
};

struct AssignmentGrowth {
    std::string mode = "off";
    int minSample = 20;
    int maxStep = 5;

    bool operator==(const AssignmentGrowth&) const = default;
    nlohmann::json toJson() const;
    static std::optional<AssignmentGrowth> fromJson(const nlohmann::json& j, std::string& error);
    // The same, naming a failure's place from `at` ("policy.setter").
    static std::optional<AssignmentGrowth> decodeAt(const nlohmann::json& j, std::string& error, const std::string& at);
};

struct AssignmentException {
    std::string id;
    std::string source = "any";
    std::string keyword;
    std::string target;

    // A new rule with a fresh upper-case UUID as its id.
    static AssignmentException make();

    bool operator==(const AssignmentException&) const = default;
    nlohmann::json toJson() const;
    static std::optional<AssignmentException> fromJson(const nlohmann::json& j, std::string& error);
    // The same, naming a failure's place from `at` ("policy.setter").
    static std::optional<AssignmentException> decodeAt(const nlohmann::json& j, std::string& error,
                                                       const std::string& at);
};

struct AssignmentPlan {
    std::string mode = "percent";
    std::string fallback = "owner";
    std::vector<AssignmentMember> members;
    std::vector<AssignmentException> rules;
    AssignmentGrowth growth;

    bool operator==(const AssignmentPlan&) const = default;
    nlohmann::json toJson() const;
    static std::optional<AssignmentPlan> fromJson(const nlohmann::json& j, std::string& error);
    // The same, naming a failure's place from `at` ("policy.setter").
    static std::optional<AssignmentPlan> decodeAt(const nlohmann::json& j, std::string& error, const std::string& at);
};

struct AssignmentPolicy {
    std::int64_t version = 1;  // the server's; never changed here
    double updatedAt = 0;      // the server's stamp, sent back as the expected version
    AssignmentPlan setter;
    AssignmentPlan closer;

    bool operator==(const AssignmentPolicy&) const = default;
    nlohmann::json toJson() const;
    static std::optional<AssignmentPolicy> fromJson(const nlohmann::json& j, std::string& error);
    // The same, naming a failure's place from `at` ("policy.setter").
    static std::optional<AssignmentPolicy> decodeAt(const nlohmann::json& j, std::string& error, const std::string& at);
};

struct AssignmentPerson {
    std::string id;
    std::string name;
    std::string role;

    bool operator==(const AssignmentPerson&) const = default;
    nlohmann::json toJson() const;
    static std::optional<AssignmentPerson> fromJson(const nlohmann::json& j, std::string& error);
    // The same, naming a failure's place from `at` ("policy.setter").
    static std::optional<AssignmentPerson> decodeAt(const nlohmann::json& j, std::string& error, const std::string& at);
};

struct AssignmentEvidence {
    std::string id;
    std::int64_t sample = 0;
    std::int64_t wins = 0;
    std::optional<double> rate;

    bool operator==(const AssignmentEvidence&) const = default;
    nlohmann::json toJson() const;
    static std::optional<AssignmentEvidence> fromJson(const nlohmann::json& j, std::string& error);
    // The same, naming a failure's place from `at` ("policy.setter").
    static std::optional<AssignmentEvidence> decodeAt(const nlohmann::json& j, std::string& error,
                                                      const std::string& at);
};

struct AssignmentSuggestion {
    std::string from;
    std::string to;
    std::int64_t points = 0;
    std::string reason;
    std::map<std::string, std::int64_t> shares;

    bool operator==(const AssignmentSuggestion&) const = default;
    nlohmann::json toJson() const;
    static std::optional<AssignmentSuggestion> fromJson(const nlohmann::json& j, std::string& error);
    // The same, naming a failure's place from `at` ("policy.setter").
    static std::optional<AssignmentSuggestion> decodeAt(const nlohmann::json& j, std::string& error,
                                                        const std::string& at);
};

struct AssignmentSnapshot {
    bool configured = false;
    AssignmentPolicy policy;
    std::vector<AssignmentPerson> team;
    // slot -> member id -> open leads held
    std::map<std::string, std::map<std::string, std::int64_t>> loads;
    std::map<std::string, std::vector<AssignmentEvidence>> evidence;
    // slot -> the suggested change, none when the server has none
    std::map<std::string, std::optional<AssignmentSuggestion>> recommendations;

    // The suggestion for a slot; none for null or a slot the map lacks.
    std::optional<AssignmentSuggestion> recommendation(const std::string& slot) const;

    bool operator==(const AssignmentSnapshot&) const = default;
    nlohmann::json toJson() const;
    static std::optional<AssignmentSnapshot> fromJson(const nlohmann::json& j, std::string& error);
    // The same, naming a failure's place from `at` ("policy.setter").
    static std::optional<AssignmentSnapshot> decodeAt(const nlohmann::json& j, std::string& error,
                                                      const std::string& at);
};

// The known values of the policy's text fields, in menu order, and what the
// screens show for each. A value outside a set is its own label.
struct AssignmentLabels {
    static const std::vector<std::string>& slotKeys();     // "setter", "closer"
    static const std::vector<std::string>& planModes();    // "percent", "even", "least_loaded", "random"
    static const std::vector<std::string>& fallbacks();    // "owner", "unassigned"
    static const std::vector<std::string>& growthModes();  // "off", "recommend", "automatic"
    static const std::vector<std::string>& sources();      // "any", "dm", "comment", "story_reply"

    static std::string slot(const std::string& value);
    static std::string planMode(const std::string& value);
    static std::string fallback(const std::string& value);
    static std::string growthMode(const std::string& value);
    static std::string source(const std::string& value);
};

}  // namespace tavik
