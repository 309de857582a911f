#include "core/messaging/inbox_triage_decision.h"

#include "core/store/demo_seed.h"
#include "core/store/tavik_db.h"
#include "core/util/utf8.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <nlohmann/json.hpp>

namespace tavik {
namespace {

constexpr const char* kDecisionSql =
    "INSERT OR REPLACE INTO summaries\n"
    "  (id,person_id,kind,body,source_count,source_last_at,model,generated_at,updated_at)\n"
    "VALUES(?,?,'inbox_control',?,0,?,'human',?,?)";

constexpr const char* kFitUnknown = "unknown";
constexpr const char* kFitUnknownHeadline = "Not established yet";

// One word with its first character upper-cased and the rest lower-cased,
// by the full Unicode mappings of the root locale (so "ß" grows to "SS").
std::string capitalizedWord(const std::u32string& word) {
    if (word.empty()) return {};
    std::string first;
    std::string rest;
    utf8::append(first, word.front());
    for (std::size_t i = 1; i < word.size(); ++i) utf8::append(rest, word[i]);
    std::string out;
    icu::UnicodeString::fromUTF8(first).toUpper(icu::Locale::getRoot()).toUTF8String(out);
    icu::UnicodeString::fromUTF8(rest).toLower(icu::Locale::getRoot()).toUTF8String(out);
    return out;
}

}  // namespace

std::optional<std::string> InboxTriageDecision::body(const std::string& source, const std::string& decision) {
    try {
        return nlohmann::json{{"version", 1}, {"source", source}, {"action", decision}}.dump();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;  // a text that is not UTF-8
    }
}

bool InboxTriageDecision::save(TavikDB& db, const std::string& personID, const InboxTriage& triage,
                               const std::string& decision, double now) {
    const std::string id = rowId(personID);
    const std::optional<std::string> text = body(triage.source, decision);
    if (!text) return false;
    return db.apply("summaries", id, "insert", TavikDB::defaultActor(), [&](sqlite3* h) {
        return DemoSeed::exec(h, kDecisionSql, {id, personID, *text, triage.lastAt, now, now});
    });
}

std::string InboxTriageDecision::fitHeadline(const std::string& fit) {
    if (fit == kFitUnknown) return kFitUnknownHeadline;
    // White space and line breaks are kept as they are; only the words change.
    std::string out;
    std::u32string word;
    for (char32_t c : utf8::decode(fit)) {
        if (utf8::isWhiteSpace(c, true)) {
            out += capitalizedWord(word);
            word.clear();
            utf8::append(out, c);
        } else {
            word.push_back(c);
        }
    }
    out += capitalizedWord(word);
    return out;
}

}  // namespace tavik
