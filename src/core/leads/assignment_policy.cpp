#include "core/leads/assignment_policy.h"

#include "core/util/uuid.h"

#include <concepts>
#include <limits>
#include <utility>

namespace tavik {

namespace {

using nlohmann::json;

// Each record names its fields once, for both directions: `each` hands every
// field with its key to a writer or a reader.
template <typename T>
struct PolicyFields;

template <>
struct PolicyFields<AssignmentMember> {
    template <typename M, typename F>
    static void each(M& m, F& f) {
        f("id", m.id);
        f("share", m.share);
        f("paused", m.paused);
        f("locked", m.locked);
        f("capacity", m.capacity);
        f("min", m.min);
        f("max", m.max);
    }
};
template <>
struct PolicyFields<AssignmentGrowth> {
    template <typename G, typename F>
    static void each(G& g, F& f) {
        f("mode", g.mode);
        f("minSample", g.minSample);
        f("maxStep", g.maxStep);
    }
};
template <>
struct PolicyFields<AssignmentException> {
    template <typename E, typename F>
    static void each(E& e, F& f) {
        f("id", e.id);
        f("source", e.source);
        f("keyword", e.keyword);
        f("target", e.target);
    }
};
template <>
struct PolicyFields<AssignmentPlan> {
    template <typename P, typename F>
    static void each(P& p, F& f) {
        f("mode", p.mode);
        f("fallback", p.fallback);
        f("members", p.members);
        f("rules", p.rules);
        f("growth", p.growth);
    }
};
template <>
struct PolicyFields<AssignmentPolicy> {
    template <typename P, typename F>
    static void each(P& p, F& f) {
        f("version", p.version);
        f("updatedAt", p.updatedAt);
        f("setter", p.setter);
        f("closer", p.closer);
    }
};
template <>
struct PolicyFields<AssignmentPerson> {
    template <typename P, typename F>
    static void each(P& p, F& f) {
        f("id", p.id);
        f("name", p.name);
        f("role", p.role);
    }
};
template <>
struct PolicyFields<AssignmentEvidence> {
    template <typename E, typename F>
    static void each(E& e, F& f) {
        f("id", e.id);
        f("sample", e.sample);
        f("wins", e.wins);
        f("rate", e.rate);
    }
};
template <>
struct PolicyFields<AssignmentSuggestion> {
    template <typename S, typename F>
    static void each(S& s, F& f) {
        f("from", s.from);
        f("to", s.to);
        f("points", s.points);
        f("reason", s.reason);
        f("shares", s.shares);
    }
};
template <>
struct PolicyFields<AssignmentSnapshot> {
    template <typename S, typename F>
    static void each(S& s, F& f) {
        f("configured", s.configured);
        f("policy", s.policy);
        f("team", s.team);
        f("loads", s.loads);
        f("evidence", s.evidence);
        f("recommendations", s.recommendations);
    }
};

template <typename T>
concept PolicyRecord = requires {
    sizeof(PolicyFields<T>);
};

template <typename T>
json encodeValue(const T& value);
template <typename T>
json encodeValue(const std::vector<T>& values);
template <typename T>
json encodeValue(const std::map<std::string, T>& values);
template <typename T>
json encodeValue(const std::optional<T>& value);

struct PolicyWriter {
    json out = json::object();

    template <typename T>
    void operator()(const char* key, const T& value) {
        out[key] = encodeValue(value);
    }
    // An optional field (the evidence rate) is left out when empty.
    template <typename T>
    void operator()(const char* key, const std::optional<T>& value) {
        if (value) out[key] = encodeValue(*value);
    }
};

template <typename T>
json encodeValue(const T& value) {
    if constexpr (PolicyRecord<T>) {
        PolicyWriter w;
        PolicyFields<T>::each(value, w);
        return std::move(w.out);
    } else {
        return json(value);
    }
}
template <typename T>
json encodeValue(const std::vector<T>& values) {
    json out = json::array();
    for (const auto& v : values) out.push_back(encodeValue(v));
    return out;
}
template <typename T>
json encodeValue(const std::map<std::string, T>& values) {
    json out = json::object();
    for (const auto& [key, v] : values) out[key] = encodeValue(v);
    return out;
}
// Inside a map (a slot without a suggestion) an empty value is null.
template <typename T>
json encodeValue(const std::optional<T>& value) {
    return value ? encodeValue(*value) : json();
}

// Reads one JSON object into a record, keeping the first failure: its
// description names the value's place in the whole reply, like
// "policy.setter.members[0].capacity".
class PolicyReader {
public:
    PolicyReader(const json& j, std::string& error, std::string at) : j_(j), error_(error), at_(std::move(at)) {
        if (!j_.is_object())
            fail("The value at " + (at_.empty() ? std::string("the top level") : at_) + " is not an object.");
    }

    bool ok() const { return ok_; }

    template <typename T>
    void operator()(const char* key, T& out) {
        if (!ok_) return;
        const auto it = j_.find(key);
        if (it == j_.end()) {
            return fail("The key \"" + std::string(key) + "\" is missing at " +
                        (at_.empty() ? std::string("the top level") : at_) + ".");
        }
        read(*it, path(key), out);
    }
    // An optional field may be missing or null.
    template <typename T>
    void operator()(const char* key, std::optional<T>& out) {
        if (!ok_) return;
        const auto it = j_.find(key);
        if (it == j_.end() || it->is_null()) return;
        T value{};
        if (read(*it, path(key), value)) out = std::move(value);
    }

private:
    std::string path(const std::string& key) const { return at_.empty() ? key : at_ + "." + key; }

    bool read(const json& v, const std::string& at, std::string& out) {
        if (!v.is_string()) return wrong(at, "text");
        out = v.get<std::string>();
        return true;
    }
    bool read(const json& v, const std::string& at, bool& out) {
        if (!v.is_boolean()) return wrong(at, "true or false");
        out = v.get<bool>();
        return true;
    }
    bool read(const json& v, const std::string& at, double& out) {
        if (!v.is_number()) return wrong(at, "a number");
        out = v.get<double>();
        return true;
    }
    template <std::integral Int>
    bool read(const json& v, const std::string& at, Int& out) {
        // A float (even 2.0) or a flag is not a whole number here.
        if (!v.is_number_integer()) return wrong(at, "a whole number");
        bool fits = false;
        if (v.is_number_unsigned()) {
            const auto u = v.get<std::uint64_t>();
            fits = u <= static_cast<std::uint64_t>(std::numeric_limits<Int>::max());
            if (fits) out = static_cast<Int>(u);
        } else {
            const auto i = v.get<std::int64_t>();
            fits = i >= std::numeric_limits<Int>::min() && i <= std::numeric_limits<Int>::max();
            if (fits) out = static_cast<Int>(i);
        }
        if (!fits) fail(at + " is out of range.");
        return fits;
    }
    template <PolicyRecord T>
    bool read(const json& v, const std::string& at, T& out) {
        std::string inner;
        auto decoded = T::decodeAt(v, inner, at);
        if (!decoded) {
            fail(std::move(inner));
            return false;
        }
        out = std::move(*decoded);
        return true;
    }
    template <typename T>
    bool read(const json& v, const std::string& at, std::vector<T>& out) {
        if (!v.is_array()) return wrong(at, "a list");
        out.assign(v.size(), T{});
        for (std::size_t i = 0; i < v.size(); ++i)
            if (!read(v[i], at + "[" + std::to_string(i) + "]", out[i])) return false;
        return true;
    }
    template <typename T>
    bool read(const json& v, const std::string& at, std::map<std::string, T>& out) {
        if (!v.is_object()) return wrong(at, "an object");
        for (const auto& [key, item] : v.items())
            if (!read(item, at + "." + key, out[key])) return false;
        return true;
    }
    // A map's value may be null (a slot without a suggestion).
    template <typename T>
    bool read(const json& v, const std::string& at, std::optional<T>& out) {
        if (v.is_null()) {
            out.reset();
            return true;
        }
        T value{};
        if (!read(v, at, value)) return false;
        out = std::move(value);
        return true;
    }

    bool wrong(const std::string& at, const char* kind) {
        fail(at + " is not " + kind + ".");
        return false;
    }
    void fail(std::string message) {
        if (!ok_) return;
        ok_ = false;
        error_ = std::move(message);
    }

    const json& j_;
    std::string& error_;
    std::string at_;
    bool ok_ = true;
};

template <typename T>
std::optional<T> decodeRecord(const json& j, std::string& error, const std::string& at) {
    T value{};
    PolicyReader r(j, error, at);
    PolicyFields<T>::each(value, r);
    if (!r.ok()) return std::nullopt;
    return value;
}

std::string labelFor(const std::vector<std::string>& values, const std::vector<const char*>& labels,
                     const std::string& value) {
    for (std::size_t i = 0; i < values.size(); ++i)
        if (values[i] == value) return labels[i];
    return value;
}

}  // namespace

#define TAVIK_ASSIGNMENT_JSON(Type)                                                                          \
    nlohmann::json Type::toJson() const { return encodeValue(*this); }                                       \
    std::optional<Type> Type::fromJson(const nlohmann::json& j, std::string& error) {                        \
        return decodeRecord<Type>(j, error, "");                                                             \
    }                                                                                                        \
    std::optional<Type> Type::decodeAt(const nlohmann::json& j, std::string& error, const std::string& at) { \
        return decodeRecord<Type>(j, error, at);                                                             \
    }

TAVIK_ASSIGNMENT_JSON(AssignmentMember)
TAVIK_ASSIGNMENT_JSON(AssignmentGrowth)
TAVIK_ASSIGNMENT_JSON(AssignmentException)
TAVIK_ASSIGNMENT_JSON(AssignmentPlan)
TAVIK_ASSIGNMENT_JSON(AssignmentPolicy)
TAVIK_ASSIGNMENT_JSON(AssignmentPerson)
TAVIK_ASSIGNMENT_JSON(AssignmentEvidence)
TAVIK_ASSIGNMENT_JSON(AssignmentSuggestion)
TAVIK_ASSIGNMENT_JSON(AssignmentSnapshot)

#undef TAVIK_ASSIGNMENT_JSON

AssignmentMember AssignmentMember::forTeammate(std::string id) {
    AssignmentMember m;
    m.id = std::move(id);
    return m;
}

AssignmentException AssignmentException::make() {
    AssignmentException e;
    e.id = uuidV4(UuidCase::upper);
    return e;
}

std::optional<AssignmentSuggestion> AssignmentSnapshot::recommendation(const std::string& slot) const {
    const auto it = recommendations.find(slot);
    return it == recommendations.end() ? std::nullopt : it->second;
}

const std::vector<std::string>& AssignmentLabels::slotKeys() {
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

std::string AssignmentLabels::slot(const std::string& value) {
    return labelFor(slotKeys(), {"Setter", "Closer"}, value);
}
std::string AssignmentLabels::planMode(const std::string& value) {
    return labelFor(planModes(), {"Set percentages", "Split evenly", "Least busy", "Random choice"}, value);
}
std::string AssignmentLabels::fallback(const std::string& value) {
    return labelFor(fallbacks(), {"Send to the owner", "Leave unassigned for review"}, value);
}
std::string AssignmentLabels::growthMode(const std::string& value) {
    return labelFor(growthModes(), {"Off", "Suggest changes", "Adjust within my limits"}, value);
}
std::string AssignmentLabels::source(const std::string& value) {
    return labelFor(sources(), {"Any source", "DM", "Comment", "Story reply"}, value);
}

}  // namespace tavik
