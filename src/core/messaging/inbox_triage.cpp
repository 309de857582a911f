#include "core/messaging/inbox_triage.h"

#include "core/net/json_fields.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace tavik {
namespace {

using nlohmann::json;

// An integral JSON number that fits in 64 signed bits. The service's writer
// may emit 1.0 for 1, so a float counts when its value is a whole number;
// 2.5 does not.
std::optional<std::int64_t> triageWholeNumber(const json& object, const char* key) {
    if (auto whole = integerField(object, key)) return whole;
    auto it = object.find(key);
    if (it == object.end() || !it->is_number_float()) return std::nullopt;
    const double value = it->get<double>();
    // -2^63 is exact as a double; 2^63 is the first value past the range.
    constexpr double kTriageInt64Low = -9223372036854775808.0;
    constexpr double kTriageInt64End = 9223372036854775808.0;
    if (!std::isfinite(value) || std::trunc(value) != value) return std::nullopt;
    if (value < kTriageInt64Low || value >= kTriageInt64End) return std::nullopt;
    return static_cast<std::int64_t>(value);
}

std::optional<std::vector<std::string>> triageTextList(const json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_array()) return std::nullopt;
    std::vector<std::string> out;
    out.reserve(it->size());
    for (const auto& entry : *it) {
        if (!entry.is_string()) return std::nullopt;
        out.push_back(entry.get<std::string>());
    }
    return out;
}

std::string triageQuoted(const std::string& text) { return "\u201C" + text + "\u201D"; }

}  // namespace

std::optional<InboxTriage> InboxTriage::decode(const std::string& body) {
    if (body.empty()) return std::nullopt;
    const json parsed = json::parse(body, nullptr, false);
    if (parsed.is_discarded()) return std::nullopt;
    return fromJson(parsed);
}

std::optional<InboxTriage> InboxTriage::fromJson(const json& object) {
    if (!object.is_object()) return std::nullopt;
    auto version = triageWholeNumber(object, "version");
    auto source = textField(object, "source");
    auto lastAt = numberField(object, "lastAt");
    auto stage = textField(object, "stage");
    auto reminder = numberField(object, "reminder");
    auto assessmentPending = boolField(object, "assessmentPending");
    auto attention = boolField(object, "attention");
    auto sales = boolField(object, "sales");
    auto automation = boolField(object, "automation");
    auto action = textField(object, "action");
    auto reason = textField(object, "reason");
    auto intent = textField(object, "intent");
    auto evidence = triageTextList(object, "evidence");
    auto fit = textField(object, "fit");
    auto fitEvidence = triageTextList(object, "fitEvidence");
    auto fitCriterion = textField(object, "fitCriterion");
    auto profileReasons = triageTextList(object, "profileReasons");
    auto rank = triageWholeNumber(object, "rank");
    auto waitingSince = numberField(object, "waitingSince");
    auto expiresAt = numberField(object, "expiresAt");
    if (!version || !source || !lastAt || !stage || !reminder || !assessmentPending || !attention || !sales ||
        !automation || !action || !reason || !intent || !evidence || !fit || !fitEvidence || !fitCriterion ||
        !profileReasons || !rank || !waitingSince || !expiresAt)
        return std::nullopt;
    return InboxTriage{*version,
                       std::move(*source),
                       *lastAt,
                       std::move(*stage),
                       *reminder,
                       *assessmentPending,
                       *attention,
                       *sales,
                       *automation,
                       std::move(*action),
                       std::move(*reason),
                       std::move(*intent),
                       std::move(*evidence),
                       std::move(*fit),
                       std::move(*fitEvidence),
                       std::move(*fitCriterion),
                       std::move(*profileReasons),
                       *rank,
                       *waitingSince,
                       *expiresAt};
}

json InboxTriage::toJson() const {
    return {{"version", version},
            {"source", source},
            {"lastAt", lastAt},
            {"stage", stage},
            {"reminder", reminder},
            {"assessmentPending", assessmentPending},
            {"attention", attention},
            {"sales", sales},
            {"automation", automation},
            {"action", action},
            {"reason", reason},
            {"intent", intent},
            {"evidence", evidence},
            {"fit", fit},
            {"fitEvidence", fitEvidence},
            {"fitCriterion", fitCriterion},
            {"profileReasons", profileReasons},
            {"rank", rank},
            {"waitingSince", waitingSince},
            {"expiresAt", expiresAt}};
}

std::optional<InboxTriage> InboxTriage::current(const std::string& body, std::optional<double> lastAt,
                                                const std::string& stage, std::optional<double> reminder, double now) {
    auto triage = decode(body);
    if (!triage || triage->version != 1) return std::nullopt;
    if (!(now < triage->expiresAt)) return std::nullopt;
    // A new delivered message moves the thread on past what the verdict saw.
    if (!(std::abs(triage->lastAt - lastAt.value_or(0)) < 1)) return std::nullopt;
    if (triage->stage != stage) return std::nullopt;
    if (triage->reminder != reminder.value_or(0)) return std::nullopt;
    return triage;
}

std::string InboxTriage::label() const {
    if (assessmentPending && attention && action != "delivery" && action != "followup") return "Needs review";
    if (action == "delivery") return "Delivery needs help";
    if (action == "followup") return "Follow-up due";
    if (action == "automated") return "Automation handled";
    if (action == "reply") return "Needs reply";
    if (action == "review") return "Needs review";
    return "Waiting for reply";
}

std::string InboxTriage::explanation() const {
    std::string out = reason;
    for (const auto& quote : evidence) out += "\n" + triageQuoted(quote);
    out += fit == "unknown" ? "\nBusiness fit: not enough evidence" : "\nBusiness fit: " + fit;
    for (const auto& quote : fitEvidence) out += "\n" + triageQuoted(quote);
    for (const auto& line : profileReasons) out += "\n" + line;
    return out;
}

bool InboxTriage::before(const std::optional<InboxTriage>& left, const std::optional<InboxTriage>& right,
                         const std::string& leftID, const std::string& rightID) {
    // A row without a verdict sits in the middle: above routine waits, below
    // anything the assistant flagged.
    constexpr std::int64_t kTriageUnrankedRank = 110;
    const std::int64_t leftRank = left ? left->rank : kTriageUnrankedRank;
    const std::int64_t rightRank = right ? right->rank : kTriageUnrankedRank;
    if (leftRank != rightRank) return leftRank > rightRank;
    const double leftWait = left ? left->waitingSince : 0;
    const double rightWait = right ? right->waitingSince : 0;
    if (leftWait != rightWait) return leftWait < rightWait;
    return leftID < rightID;
}

}  // namespace tavik
