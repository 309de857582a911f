#include "core/leads/assignment_policy.h"

#include "core/util/uuid.h"

#include <limits>
#include <utility>

namespace tavik {

namespace {

using nlohmann::json;

// Reads the keys of one JSON object, keeping the first failure: its
// description names the key's place in the whole value, like
// "policy.setter.members[0].capacity".
class Reader {
public:
    Reader(const json& j, std::string& error, std::string at) : j_(j), error_(error), at_(std::move(at)) {
        if (!j_.is_object()) fail("The value at " + where() + " is not an object.");
    }

    bool ok() const { return ok_; }

    const json* value(const char* key, bool optional = false) {
        if (!ok_) return nullptr;
        const auto it = j_.find(key);
        if (it == j_.end() || (optional && it->is_null())) {
            if (!optional) fail("The key \"" + std::string(key) + "\" is missing at " + where() + ".");
            return nullptr;
        }
        return &*it;
    }

    std::string path(const char* key) const { return at_.empty() ? key : at_ + "." + key; }

    void text(const char* key, std::string& out) {
        if (const json* v = value(key)) {
            if (!v->is_string()) return wrong(key, "text");
            out = v->get<std::string>();
        }
    }
    void flag(const char* key, bool& out) {
        if (const json* v = value(key)) {
            if (!v->is_boolean()) return wrong(key, "true or false");
            out = v->get<bool>();
        }
    }
    template <typename Int>
    void integer(const char* key, Int& out) {
        if (const json* v = value(key)) readInteger(*v, path(key), out);
    }
    void number(const char* key, double& out) {
        if (const json* v = value(key)) {
            if (!v->is_number()) return wrong(key, "a number");
            out = v->get<double>();
        }
    }
    void optionalNumber(const char* key, std::optional<double>& out) {
        if (const json* v = value(key, true)) {
            if (!v->is_number()) return wrong(key, "a number");
            out = v->get<double>();
        }
    }
    template <typename T>
    void record(const char* key, T& out) {
        if (const json* v = value(key)) {
            std::string inner;
            auto decoded = T::decodeAt(*v, inner, path(key));
            if (!decoded) return fail(inner);
            out = std::move(*decoded);
        }
    }
    template <typename T>
    void list(const char* key, std::vector<T>& out) {
        if (const json* v = value(key)) readList(*v, path(key), out);
    }

    template <typename Int>
    bool readInteger(const json& v, const std::string& at, Int& out) {
        if (!ok_) return false;
        // A float (even 2.0) or a flag is not an integer here.
        if (!v.is_number_integer()) {
            fail(at + " is not a whole number.");
            return false;
        }
        if (v.is_number_unsigned()) {
            const auto u = v.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<Int>::max())) {
                fail(at + " is out of range.");
                return false;
            }
            out = static_cast<Int>(u);
            return true;
        }
        const auto i = v.get<std::int64_t>();
        if (i < std::numeric_limits<Int>::min() || i > std::numeric_limits<Int>::max()) {
            fail(at + " is out of range.");
            return false;
        }
        out = static_cast<Int>(i);
        return true;
    }

    template <typename T>
    bool readList(const json& v, const std::string& at, std::vector<T>& out) {
        if (!ok_) return false;
        if (!v.is_array()) {
            fail(at + " is not a list.");
            return false;
        }
        std::vector<T> items;
        items.reserve(v.size());
        for (std::size_t i = 0; i < v.size(); ++i) {
            std::string inner;
            auto item = T::decodeAt(v[i], inner, at + "[" + std::to_string(i) + "]");
            if (!item) {
                fail(inner);
                return false;
            }
            items.push_back(std::move(*item));
        }
        out = std::move(items);
        return true;
    }

    bool objectAt(const json& v, const std::string& at) {
        if (!ok_) return false;
        if (!v.is_object()) fail(at + " is not an object.");
        return ok_;
    }

    void fail(std::string message) {
        if (!ok_) return;
        ok_ = false;
        error_ = std::move(message);
    }

private:
    std::string where() const { return at_.empty() ? "the top level" : at_; }
    void wrong(const char* key, const char* kind) { fail(path(key) + " is not " + kind + "."); }

    const json& j_;
    std::string& error_;
    std::string at_;
    bool ok_ = true;
};

std::string label(const std::vector<std::string>& values, const std::vector<const char*>& labels,
                  const std::string& value) {
    for (std::size_t i = 0; i < values.size(); ++i)
        if (values[i] == value) return labels[i];
    return value;
}

}  // namespace

// Each record decodes at a place in the whole value so a failure names it;
// the public `fromJson` starts at the top.
#define TAVIK_ASSIGNMENT_FROM_JSON(Type) \
    std::optional<Type> Type::fromJson(const nlohmann::json& j, std::string& error) { return decodeAt(j, error, ""); }

AssignmentMember AssignmentMember::forTeammate(std::string id) {
    AssignmentMember m;
    m.id = std::move(id);
    return m;
}

nlohmann::json AssignmentMember::toJson() const {
    return {{"id", id},   {"share", share}, {"paused", paused}, {"locked", locked}, {"capacity", capacity},
            {"min", min}, {"max", max}};
}

std::optional<AssignmentMember> AssignmentMember::decodeAt(const nlohmann::json& j, std::string& error,
                                                           const std::string& at) {
    AssignmentMember m;
    Reader r(j, error, at);
    r.text("id", m.id);
    r.integer("share", m.share);
    r.flag("paused", m.paused);
    r.flag("locked", m.locked);
    r.integer("capacity", m.capacity);
    r.integer("min", m.min);
    r.integer("max", m.max);
    if (!r.ok()) return std::nullopt;
    return m;
}
TAVIK_ASSIGNMENT_FROM_JSON(AssignmentMember)

nlohmann::json AssignmentGrowth::toJson() const {
    return {{"mode", mode}, {"minSample", minSample}, {"maxStep", maxStep}};
}

std::optional<AssignmentGrowth> AssignmentGrowth::decodeAt(const nlohmann::json& j, std::string& error,
                                                           const std::string& at) {
    AssignmentGrowth g;
    Reader r(j, error, at);
    r.text("mode", g.mode);
    r.integer("minSample", g.minSample);
    r.integer("maxStep", g.maxStep);
    if (!r.ok()) return std::nullopt;
    return g;
}
TAVIK_ASSIGNMENT_FROM_JSON(AssignmentGrowth)

AssignmentException AssignmentException::make() {
    AssignmentException e;
    e.id = uuidV4(UuidCase::upper);
    return e;
}

nlohmann::json AssignmentException::toJson() const {
    return {{"id", id}, {"source", source}, {"keyword", keyword}, {"target", target}};
}

std::optional<AssignmentException> AssignmentException::decodeAt(const nlohmann::json& j, std::string& error,
                                                                 const std::string& at) {
    AssignmentException e;
    Reader r(j, error, at);
    r.text("id", e.id);
    r.text("source", e.source);
    r.text("keyword", e.keyword);
    r.text("target", e.target);
    if (!r.ok()) return std::nullopt;
    return e;
}
TAVIK_ASSIGNMENT_FROM_JSON(AssignmentException)

nlohmann::json AssignmentPlan::toJson() const {
    json m = json::array();
    for (const auto& member : members) m.push_back(member.toJson());
    json r = json::array();
    for (const auto& rule : rules) r.push_back(rule.toJson());
    return {{"mode", mode},
            {"fallback", fallback},
            {"members", std::move(m)},
            {"rules", std::move(r)},
            {"growth", growth.toJson()}};
}

std::optional<AssignmentPlan> AssignmentPlan::decodeAt(const nlohmann::json& j, std::string& error,
                                                       const std::string& at) {
    AssignmentPlan p;
    Reader r(j, error, at);
    r.text("mode", p.mode);
    r.text("fallback", p.fallback);
    r.list("members", p.members);
    r.list("rules", p.rules);
    r.record("growth", p.growth);
    if (!r.ok()) return std::nullopt;
    return p;
}
TAVIK_ASSIGNMENT_FROM_JSON(AssignmentPlan)

nlohmann::json AssignmentPolicy::toJson() const {
    return {{"version", version}, {"updatedAt", updatedAt}, {"setter", setter.toJson()}, {"closer", closer.toJson()}};
}

std::optional<AssignmentPolicy> AssignmentPolicy::decodeAt(const nlohmann::json& j, std::string& error,
                                                           const std::string& at) {
    AssignmentPolicy p;
    Reader r(j, error, at);
    r.integer("version", p.version);
    r.number("updatedAt", p.updatedAt);
    r.record("setter", p.setter);
    r.record("closer", p.closer);
    if (!r.ok()) return std::nullopt;
    return p;
}
TAVIK_ASSIGNMENT_FROM_JSON(AssignmentPolicy)

nlohmann::json AssignmentPerson::toJson() const { return {{"id", id}, {"name", name}, {"role", role}}; }

std::optional<AssignmentPerson> AssignmentPerson::decodeAt(const nlohmann::json& j, std::string& error,
                                                           const std::string& at) {
    AssignmentPerson p;
    Reader r(j, error, at);
    r.text("id", p.id);
    r.text("name", p.name);
    r.text("role", p.role);
    if (!r.ok()) return std::nullopt;
    return p;
}
TAVIK_ASSIGNMENT_FROM_JSON(AssignmentPerson)

nlohmann::json AssignmentEvidence::toJson() const {
    json j = {{"id", id}, {"sample", sample}, {"wins", wins}};
    if (rate) j["rate"] = *rate;
    return j;
}

std::optional<AssignmentEvidence> AssignmentEvidence::decodeAt(const nlohmann::json& j, std::string& error,
                                                               const std::string& at) {
    AssignmentEvidence e;
    Reader r(j, error, at);
    r.text("id", e.id);
    r.integer("sample", e.sample);
    r.integer("wins", e.wins);
    r.optionalNumber("rate", e.rate);
    if (!r.ok()) return std::nullopt;
    return e;
}
TAVIK_ASSIGNMENT_FROM_JSON(AssignmentEvidence)

nlohmann::json AssignmentSuggestion::toJson() const {
    json s = json::object();
    for (const auto& [id, share] : shares) s[id] = share;
    return {{"from", from}, {"to", to}, {"points", points}, {"reason", reason}, {"shares", std::move(s)}};
}

std::optional<AssignmentSuggestion> AssignmentSuggestion::decodeAt(const nlohmann::json& j, std::string& error,
                                                                   const std::string& at) {
    AssignmentSuggestion s;
    Reader r(j, error, at);
    r.text("from", s.from);
    r.text("to", s.to);
    r.integer("points", s.points);
    r.text("reason", s.reason);
    if (const json* shares = r.value("shares"); shares && r.objectAt(*shares, r.path("shares"))) {
        for (const auto& [id, value] : shares->items()) {
            std::int64_t share = 0;
            if (!r.readInteger(value, r.path("shares") + "." + id, share)) break;
            s.shares[id] = share;
        }
    }
    if (!r.ok()) return std::nullopt;
    return s;
}
TAVIK_ASSIGNMENT_FROM_JSON(AssignmentSuggestion)

std::optional<AssignmentSuggestion> AssignmentSnapshot::recommendation(const std::string& slot) const {
    const auto it = recommendations.find(slot);
    return it == recommendations.end() ? std::nullopt : it->second;
}

nlohmann::json AssignmentSnapshot::toJson() const {
    json t = json::array();
    for (const auto& person : team) t.push_back(person.toJson());
    json l = json::object();
    for (const auto& [slot, counts] : loads) {
        json c = json::object();
        for (const auto& [id, n] : counts) c[id] = n;
        l[slot] = std::move(c);
    }
    json e = json::object();
    for (const auto& [slot, entries] : evidence) {
        json list = json::array();
        for (const auto& entry : entries) list.push_back(entry.toJson());
        e[slot] = std::move(list);
    }
    json rec = json::object();
    for (const auto& [slot, suggestion] : recommendations) rec[slot] = suggestion ? suggestion->toJson() : json();
    return {{"configured", configured}, {"policy", policy.toJson()}, {"team", std::move(t)},
            {"loads", std::move(l)},    {"evidence", std::move(e)},  {"recommendations", std::move(rec)}};
}

std::optional<AssignmentSnapshot> AssignmentSnapshot::decodeAt(const nlohmann::json& j, std::string& error,
                                                               const std::string& at) {
    AssignmentSnapshot s;
    Reader r(j, error, at);
    r.flag("configured", s.configured);
    r.record("policy", s.policy);
    r.list("team", s.team);
    if (const json* loads = r.value("loads"); loads && r.objectAt(*loads, r.path("loads"))) {
        for (const auto& [slot, counts] : loads->items()) {
            const std::string place = r.path("loads") + "." + slot;
            if (!r.objectAt(counts, place)) break;
            auto& out = s.loads[slot];
            for (const auto& [id, value] : counts.items())
                if (!r.readInteger(value, place + "." + id, out[id])) break;
        }
    }
    if (const json* evidence = r.value("evidence"); evidence && r.objectAt(*evidence, r.path("evidence"))) {
        for (const auto& [slot, entries] : evidence->items())
            if (!r.readList(entries, r.path("evidence") + "." + slot, s.evidence[slot])) break;
    }
    if (const json* recs = r.value("recommendations"); recs && r.objectAt(*recs, r.path("recommendations"))) {
        for (const auto& [slot, value] : recs->items()) {
            if (value.is_null()) {
                s.recommendations[slot] = std::nullopt;
                continue;
            }
            std::string inner;
            auto suggestion = AssignmentSuggestion::decodeAt(value, inner, r.path("recommendations") + "." + slot);
            if (!suggestion) {
                r.fail(inner);
                break;
            }
            s.recommendations[slot] = std::move(*suggestion);
        }
    }
    if (!r.ok()) return std::nullopt;
    return s;
}
TAVIK_ASSIGNMENT_FROM_JSON(AssignmentSnapshot)

#undef TAVIK_ASSIGNMENT_FROM_JSON

const std::vector<std::string>& AssignmentLabels::slots() {
    static const std::vector<std::string> values{"setter", "closer"};
    return values;
}
const std::vector<std::string>& AssignmentLabels::planModes() {
    static const std::vector<std::string> values{"percent", "even", "least_loaded", "random"};
    return values;
}
const std::vector<std::string>& AssignmentLabels::fallbacks() {
    static const std::vector<std::string> values{"owner", "unassigned"};
    return values;
}
const std::vector<std::string>& AssignmentLabels::growthModes() {
    static const std::vector<std::string> values{"off", "recommend", "automatic"};
    return values;
}
const std::vector<std::string>& AssignmentLabels::sources() {
    static const std::vector<std::string> values{"any", "dm", "comment", "story_reply"};
    return values;
}

std::string AssignmentLabels::slot(const std::string& value) { return label(slots(), {"Setter", "Closer"}, value); }
std::string AssignmentLabels::planMode(const std::string& value) {
    return label(planModes(), {"Set percentages", "Split evenly", "Least busy", "Random choice"}, value);
}
std::string AssignmentLabels::fallback(const std::string& value) {
    return label(fallbacks(), {"Send to the owner", "Leave unassigned for review"}, value);
}
std::string AssignmentLabels::growthMode(const std::string& value) {
    return label(growthModes(), {"Off", "Suggest changes", "Adjust within my limits"}, value);
}
std::string AssignmentLabels::source(const std::string& value) {
    return label(sources(), {"Any source", "DM", "Comment", "Story reply"}, value);
}

}  // namespace tavik
