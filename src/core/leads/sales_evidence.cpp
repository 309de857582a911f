#include "core/leads/sales_evidence.h"

#include "core/gateway/tavik_sync.h"
#include "core/leads/private_leads.h"
#include "core/util/error.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace tavik {
namespace {

using nlohmann::json;

// The JSON library's own errors, so that a decoding failure reads the same
// whichever of the two decode forms found it.
[[noreturn]] void missing(const json& object, const char* key) {
    throw json::out_of_range::create(403, std::string("key '") + key + "' not found", &object);
}
[[noreturn]] void wrongType(const json& value, const char* wanted) {
    throw json::type_error::create(302, std::string("type must be ") + wanted + ", but is " + value.type_name(),
                                   &value);
}

const json& field(const json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end()) missing(object, key);
    return *it;
}
// Absent and null both read as none.
const json* optionalField(const json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

const json& objectOf(const json& value) {
    if (!value.is_object()) wrongType(value, "object");
    return value;
}
const json& arrayOf(const json& value) {
    if (!value.is_array()) wrongType(value, "array");
    return value;
}
std::string textOf(const json& value) {
    if (!value.is_string()) wrongType(value, "string");
    return value.get_ref<const std::string&>();
}
double numberOf(const json& value) {
    if (!value.is_number()) wrongType(value, "number");
    return value.get<double>();
}
// A whole number that fits 64 bits; 3.0 is whole, 3.5 and true are not.
std::int64_t integerOf(const json& value) {
    if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return static_cast<std::int64_t>(u);
    } else if (value.is_number_float()) {
        const double d = value.get<double>();
        // 2^63 itself does not fit; every double below it that is whole does.
        if (std::isfinite(d) && std::trunc(d) == d && d >= -9223372036854775808.0 && d < 9223372036854775808.0)
            return static_cast<std::int64_t>(d);
    }
    wrongType(value, "integer");
}

std::string text(const json& o, const char* key) { return textOf(field(o, key)); }
double number(const json& o, const char* key) { return numberOf(field(o, key)); }
std::int64_t integer(const json& o, const char* key) { return integerOf(field(o, key)); }

SalesEvidence::Source sourceOf(const json& value) {
    const json& o = objectOf(value);
    SalesEvidence::Source s;
    s.kind = text(o, "kind");
    s.id = text(o, "id");
    s.at = number(o, "at");
    s.detail = text(o, "detail");
    if (const json* quote = optionalField(o, "quote")) s.quote = textOf(*quote);
    return s;
}

SalesEvidence::Signal signalOf(const json& value) {
    const json& o = objectOf(value);
    SalesEvidence::Signal s;
    s.id = text(o, "id");
    s.title = text(o, "title");
    s.state = text(o, "state");
    s.detail = text(o, "detail");
    if (const json* source = optionalField(o, "source")) s.source = sourceOf(*source);
    return s;
}

SalesEvidence::Blocker blockerOf(const json& value) {
    const json& o = objectOf(value);
    SalesEvidence::Blocker b;
    b.id = text(o, "id");
    b.title = text(o, "title");
    b.quote = text(o, "quote");
    b.at = number(o, "at");
    return b;
}

// Every key with its type, nothing about meaning.
SalesEvidence decodeShape(const json& value) {
    const json& o = objectOf(value);
    SalesEvidence e;
    if (const json* score = optionalField(o, "score")) e.score = integerOf(*score);
    e.version = integer(o, "version");
    e.personId = text(o, "personId");
    e.generatedAt = number(o, "generatedAt");
    e.sourceLastAt = number(o, "sourceLastAt");
    const json& signalArray = arrayOf(field(o, "signals"));
    e.signalList.reserve(signalArray.size());
    for (const json& s : signalArray) e.signalList.push_back(signalOf(s));
    const json& blockers = arrayOf(field(o, "blockers"));
    e.blockers.reserve(blockers.size());
    for (const json& b : blockers) e.blockers.push_back(blockerOf(b));
    e.supported = integer(o, "supported");
    e.total = integer(o, "total");
    e.status = text(o, "status");
    e.headline = text(o, "headline");
    e.explanation = text(o, "explanation");
    return e;
}

// The meaning, in a fixed order; the first broken rule rejects the answer.
void check(const SalesEvidence& e, const std::string& person) {
    if (e.version != 1 && e.version != 2) throw SalesEvidence::Corrupt();
    if (e.personId != person) throw SalesEvidence::Corrupt();
    const auto& ids = SalesEvidence::catalogue(e.version);
    if (e.total != static_cast<std::int64_t>(ids.size())) throw SalesEvidence::Corrupt();
    if (e.version == 2 && (!e.score || *e.score < 0 || *e.score > 100)) throw SalesEvidence::Corrupt();
    if (e.signalList.size() != ids.size()) throw SalesEvidence::Corrupt();
    for (size_t i = 0; i < ids.size(); ++i) {
        if (e.signalList[i].id != ids[i]) throw SalesEvidence::Corrupt();
    }
    std::int64_t supported = 0;
    for (const auto& s : e.signalList) {
        if (s.state == SalesEvidence::kSupported)
            ++supported;
        else if (s.state != SalesEvidence::kUnknown)
            throw SalesEvidence::Corrupt();
    }
    if (e.supported != supported) throw SalesEvidence::Corrupt();
    for (const auto& s : e.signalList) {
        if (s.supported() != s.source.has_value()) throw SalesEvidence::Corrupt();
    }
}

}  // namespace

const std::vector<std::string_view>& SalesEvidence::catalogue(std::int64_t version) {
    static const std::vector<std::string_view> v1{"interest", "resource", "booking", "payment"};
    static const std::vector<std::string_view> v2{"interest", "resource", "booking", "commitment", "payment"};
    static const std::vector<std::string_view> none;
    return version == 1 ? v1 : version == 2 ? v2 : none;
}

SalesEvidence SalesEvidence::decode(const nlohmann::json& answer, const std::string& person) {
    return decode(std::string_view(answer.dump()), person);
}

SalesEvidence SalesEvidence::decode(std::string_view bytes, const std::string& person) {
    SalesEvidence e = decodeShape(json::parse(bytes));
    check(e, person);
    return e;
}

nlohmann::json SalesEvidence::requestBody(const std::string& person) {
    return {{"person", person}, {"version", kRequestedVersion}};
}

bool SalesEvidence::mayAsk(const std::string& person, const LeadEnv& env) {
    // The assistant never looks at a private lead, whatever asked.
    return !person.empty() && !PrivateLeads::isPrivate(person, env);
}

nlohmann::json SalesEvidence::ask(const std::string& person, std::stop_token stop) {
    return TavikSync::callGateway(kPath, requestBody(person), false, std::move(stop));
}

nlohmann::json SalesEvidence::request(const std::string& person, std::stop_token stop, const LeadEnv& env) {
    if (!mayAsk(person, env)) throw Error(kErrorDomain, kPrivateLead, "no sales evidence for this lead");
    return ask(person, std::move(stop));
}

}  // namespace tavik
