#include "core/messaging/contact_catch.h"

#include "core/store/demo_seed.h"
#include "core/store/statement.h"
#include "core/store/tavik_db.h"
#include "core/util/clock.h"
#include "core/util/stable_hash.h"

#include <unicode/locid.h>
#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <memory>
#include <mutex>

namespace tavik {
namespace {

// Compiled once for the process; a pattern that does not compile stays null
// and its kind is never found.
struct ContactPatterns {
    std::unique_ptr<icu::RegexPattern> email;
    std::unique_ptr<icu::RegexPattern> phone;
};

const ContactPatterns& contactPatterns() {
    static const ContactPatterns patterns = [] {
        ContactPatterns p;
        UErrorCode status = U_ZERO_ERROR;
        UParseError parse{};
        p.email.reset(
            icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(R"([A-Z0-9._%+\-]+@[A-Z0-9.\-]+\.[A-Z]{2,})"),
                                       UREGEX_CASE_INSENSITIVE, parse, status));
        if (U_FAILURE(status)) p.email.reset();
        status = U_ZERO_ERROR;
        p.phone.reset(icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(R"(\+?[0-9][0-9()\-. ]{7,20}[0-9])"), 0,
                                                 parse, status));
        if (U_FAILURE(status)) p.phone.reset();
        return p;
    }();
    return patterns;
}

std::string contactUtf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// A number right after a currency or number sign is money; one followed by
// "am", "pm" or "%" (within the next four characters) is a time or a share.
bool moneyOrClock(const icu::UnicodeString& text, int32_t start, int32_t end) {
    if (start > 0) {
        const char16_t before = text.charAt(start - 1);
        for (char16_t sign : {u'$', u'£', u'€', u'¥', u'#', u'%'})
            if (before == sign) return true;
    }
    if (end < text.length()) {
        const int32_t stop = text.moveIndex32(end, 4);
        icu::UnicodeString next = text.tempSubStringBetween(end, stop);
        next.toLower(icu::Locale::getRoot());
        int32_t from = 0;
        int32_t to = next.length();
        while (from < to && (next.charAt(from) == u' ' || next.charAt(from) == u'\t')) ++from;
        while (to > from && (next.charAt(to - 1) == u' ' || next.charAt(to - 1) == u'\t')) --to;
        const icu::UnicodeString tail = next.tempSubStringBetween(from, to);
        if (tail.startsWith(u"am") || tail.startsWith(u"pm") || tail.startsWith(u"%")) return true;
    }
    return false;
}

}  // namespace

ContactCatch::Found ContactCatch::scan(const std::string& text) {
    Found found;
    if (text.empty()) return found;
    icu::UnicodeString normal = icu::UnicodeString::fromUTF8(text);
    normal.findAndReplace(icu::UnicodeString(u'\u00A0'), icu::UnicodeString(u' '));
    normal.findAndReplace(icu::UnicodeString(u'\u202F'), icu::UnicodeString(u' '));
    const auto& patterns = contactPatterns();
    UErrorCode status = U_ZERO_ERROR;
    if (patterns.email) {
        std::unique_ptr<icu::RegexMatcher> m(patterns.email->matcher(normal, status));
        if (U_SUCCESS(status) && m->find()) {
            icu::UnicodeString match = m->group(status);
            match.toLower(icu::Locale::getRoot());
            if (U_SUCCESS(status)) found.email = contactUtf8(match);
        }
    }
    status = U_ZERO_ERROR;
    if (patterns.phone) {
        std::unique_ptr<icu::RegexMatcher> m(patterns.phone->matcher(normal, status));
        while (U_SUCCESS(status) && m->find()) {
            const int32_t start = m->start(status);
            const int32_t end = m->end(status);
            if (U_FAILURE(status)) break;
            int digits = 0;
            bool formatted = false;
            for (int32_t i = start; i < end; ++i) {
                const char16_t c = normal.charAt(i);
                if (u_isdigit(c)) ++digits;
                if (c == u'+' || c == u'(' || c == u')' || c == u'-' || c == u'.' || c == u' ') formatted = true;
            }
            if (digits < 10 || digits > 15) continue;
            if (!formatted && digits != 10 && digits != 11) continue;
            if (moneyOrClock(normal, start, end)) continue;
            found.phone = contactUtf8(normal.tempSubStringBetween(start, end));
            break;
        }
    }
    return found;
}

std::string ContactCatch::identityId(const std::string& kind, const std::string& value) {
    // Unsigned: the absolute value of the smallest signed number has no
    // representation, so the hash is never read as signed.
    return "ident_" + kind + "_" + std::to_string(stableHash(value));
}

bool ContactCatch::record(TavikDB& db, const Found& found, const std::string& person, const Clock& clock) {
    if (person.empty() || (found.email.empty() && found.phone.empty())) return false;
    const double now = clock.now();
    bool wrote = false;
    for (const auto& [kindName, foundValue] : {std::pair<std::string, std::string>{"email", found.email},
                                               std::pair<std::string, std::string>{"phone", found.phone}}) {
        const std::string& kind = kindName;
        const std::string& value = foundValue;
        if (value.empty()) continue;
        std::string current;
        db.read([&](sqlite3* h) {
            Statement st(h, "SELECT IFNULL(" + kind + ",'') FROM people WHERE id = ?");
            if (!st) return;
            st.bind(1, person);
            if (st.step() == SQLITE_ROW) current = st.text(0);
        });
        if (current == value) continue;
        const std::string identity = identityId(kind, value);
        const bool committed =
            db.apply("people", "person/" + person, "update", TavikDB::defaultActor(), [&](sqlite3* h) {
                if (!DemoSeed::exec(h, "UPDATE people SET " + kind + " = ?, updated_at = ? WHERE id = ?",
                                    {value, now, person}))
                    return false;
                return DemoSeed::exec(h,
                                      "INSERT OR IGNORE INTO identities\n"
                                      "(id, person_id, kind, value, confidence, source, updated_at)\n"
                                      "VALUES(?,?,?,?,0.95,'stated',?)",
                                      {identity, person, kind, value, now});
            });
        wrote = wrote || committed;
    }
    return wrote;
}

}  // namespace tavik
