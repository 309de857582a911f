#include "core/leads/timeline_facts.h"

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cctype>
#include <cmath>
#include <memory>
#include <set>
#include <string_view>

namespace tavik {
namespace {

constexpr std::string_view kNoLongerCurrent = "No longer current: ";
constexpr std::string_view kCallSeparator = " \u00B7 ";

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool isEnteredStage(const TimelineEvent& e) {
    return e.kind == "stage" && e.actorKind == "system" && endsWith(e.id, "_first");
}

bool isRemoval(const TimelineEvent& e) { return startsWith(e.title, kNoLongerCurrent); }

std::string callActivityTitle(const TimelineEvent& e) {
    // "who: outcome" for attendance marks.
    const std::string& t = e.title;
    const auto at = t.find(": ");
    if (at != std::string::npos && t.find(": ", at + 2) == std::string::npos) {
        const std::string who = t.substr(0, at);
        const std::string outcome = t.substr(at + 2);
        const bool known = outcome == "attended" || outcome == "late" || outcome == "no_show" || outcome == "unknown";
        if (known && (who == "lead" || !e.actorName.empty())) {
            return (who == "lead" ? std::string("Lead") : e.actorName) + " marked " +
                   (outcome == "no_show" ? std::string("no-show") : outcome);
        }
    }
    if (t == "rescheduled") return "Outcome recorded: Rescheduled";
    if (t == "follow_up") return "Outcome recorded: Follow-up";
    if (t == "won") return "Outcome recorded: Won";
    if (t == "not_fit") return "Outcome recorded: Not a fit";
    if (t == "no_show") return "Outcome recorded: No-show";
    if (t == "Outcome cleared") return "Call outcome cleared";
    if (startsWith(t, "Lead linked")) return "Call linked to this lead";
    return t;
}

// Reads `count` digits at `pos`; -1 when they are not all there.
int digits(std::string_view s, std::size_t& pos, int count) {
    if (pos + count > s.size()) return -1;
    int v = 0;
    for (int i = 0; i < count; ++i) {
        const char c = s[pos + i];
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    pos += count;
    return v;
}

bool expect(std::string_view s, std::size_t& pos, char c) {
    if (pos >= s.size() || s[pos] != c) return false;
    ++pos;
    return true;
}

// Days from 1970-01-01 to a proleptic Gregorian date.
long long daysFromCivil(long long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// The internet date-time form (2024-03-05T14:07:09Z, 2024-03-05T14:07:09+02:00),
// with fractional seconds required or refused.
std::optional<double> parseInternetTime(std::string_view s, bool fractional) {
    std::size_t p = 0;
    const int year = digits(s, p, 4);
    if (year < 0 || !expect(s, p, '-')) return std::nullopt;
    const int month = digits(s, p, 2);
    if (month < 1 || month > 12 || !expect(s, p, '-')) return std::nullopt;
    const int day = digits(s, p, 2);
    if (day < 1 || day > 31 || !expect(s, p, 'T')) return std::nullopt;
    const int hour = digits(s, p, 2);
    if (hour < 0 || hour > 23 || !expect(s, p, ':')) return std::nullopt;
    const int minute = digits(s, p, 2);
    if (minute < 0 || minute > 59 || !expect(s, p, ':')) return std::nullopt;
    const int second = digits(s, p, 2);
    if (second < 0 || second > 60) return std::nullopt;
    double fraction = 0;
    if (fractional) {
        if (!expect(s, p, '.')) return std::nullopt;
        double scale = 0.1;
        const std::size_t from = p;
        while (p < s.size() && s[p] >= '0' && s[p] <= '9') {
            fraction += (s[p] - '0') * scale;
            scale /= 10;
            ++p;
        }
        if (p == from) return std::nullopt;
    }
    int offset = 0;
    if (expect(s, p, 'Z')) {
    } else if (p < s.size() && (s[p] == '+' || s[p] == '-')) {
        const int sign = s[p] == '-' ? -1 : 1;
        ++p;
        const int oh = digits(s, p, 2);
        if (oh < 0 || oh > 23 || !expect(s, p, ':')) return std::nullopt;
        const int om = digits(s, p, 2);
        if (om < 0 || om > 59) return std::nullopt;
        offset = sign * (oh * 3600 + om * 60);
    } else {
        return std::nullopt;
    }
    if (p != s.size()) return std::nullopt;
    const long long days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    return static_cast<double>(days * 86400 + hour * 3600 + minute * 60 + second - offset) + fraction;
}

std::string scheduledText(double at, const std::string& zone, const std::string& locale) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale loc = locale.empty() ? icu::Locale::getDefault() : icu::Locale(locale.c_str());
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(loc, status));
    if (U_FAILURE(status)) return {};
    // Abbreviated month, day, year, the locale's hour (with its day-period
    // marker where it uses a 12-hour clock), minute, short zone name.
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString("yMMMdjmz"), status);
    if (U_FAILURE(status)) return {};
    icu::SimpleDateFormat format(pattern, loc, status);
    if (U_FAILURE(status)) return {};
    if (!zone.empty()) format.adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone)));
    icu::UnicodeString text;
    format.format(at * 1000.0, text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

}  // namespace

std::string TimelineFacts::kind(const TimelineEvent& e) {
    if (isEnteredStage(e)) return "entered";
    if (e.kind != "call") return e.kind;
    if (e.refTable != "calls") return "call";
    const std::string& t = e.title;
    if (t == "Website call booked" || t == "Customer private setup booked" || t == "Booking confirmed") {
        return "call_booked";
    }
    if (t == "Call moved" || t == "Booking moved") return "call_rescheduled";
    return "call_activity";
}

bool TimelineFacts::isCall(const TimelineEvent& e) {
    if (startsWith(e.kind, "call_")) return true;
    if (e.kind == "no_show") return true;
    if (e.kind == "stage") return false;
    return e.refTable == "calls";
}

bool TimelineFacts::isPayment(const TimelineEvent& e) {
    const std::string& k = e.kind;
    if (k == "payment" || k == "refund" || k == "dispute" || k == "chargeback") return true;
    if (k == "stage") return false;
    return e.refTable == "payments";
}

bool TimelineFacts::isResource(const TimelineEvent& e) {
    return e.kind == "link_sent" || e.kind == "video_sent" || e.kind == "link_click";
}

std::string TimelineFacts::detail(const TimelineEvent& e) {
    const std::string& k = e.kind;
    if (k == "stage" || k == "tag" || k == "ai" || k == "entered") return {};
    return e.detail.value_or("");
}

std::array<int, 3> TimelineFacts::counts(const std::vector<TimelineEvent>& events) {
    int sends = 0;
    int clicks = 0;
    std::set<std::string> booked;
    for (const TimelineEvent& e : events) {
        if (e.kind == "link_sent" || e.kind == "video_sent") ++sends;
        if (e.kind == "link_click") ++clicks;
        if (kind(e) == "call_booked") booked.insert(e.refId.value_or(e.id));
    }
    return {sends, clicks, static_cast<int>(booked.size())};
}

std::string TimelineFacts::title(const TimelineEvent& e) {
    const std::string k = kind(e);
    if (k == "stage") return "Status: " + e.title;
    if (k == "tag" || k == "ai") {
        if (isRemoval(e)) return "Tag removed: " + e.title.substr(kNoLongerCurrent.size());
        return e.title;
    }
    if (k == "entered") return endsWith(e.id, "_first") ? "Conversation first recorded" : "Lead added";
    if (k == "link_sent") return "Resource sent";
    if (k == "video_sent") return "Video sent";
    if (k == "link_click") return "Link clicked";
    if (k == "call_booked") return "Call booked";
    if (k == "call_completed") return "Call marked completed";
    if (k == "no_show") return "Call marked no-show";
    if (k == "call_cancelled" || k == "call_canceled") return "Call cancelled";
    if (k == "call_rescheduled") return "Call rescheduled";
    if (k == "call_activity") return callActivityTitle(e);
    return e.title.empty() ? "Activity recorded" : e.title;
}

std::string TimelineFacts::attribution(const TimelineEvent& e) {
    const std::string& k = e.kind;
    if (k == "link_click") return "Tracked click";
    if (k == "ai" && e.refTable == "tags" && startsWith(e.id, "ptag_")) return "Last assessed by Tavik";
    if ((k == "link_sent" || k == "video_sent") && !e.automation.empty()) return "Sent by " + e.automation;

    bool removal = false;
    std::string prefix = "By ";
    if (k == "tag" || k == "ai") {
        removal = isRemoval(e);
        prefix = removal ? "Removed by " : "Tagged by ";
    } else if (k == "stage") {
        prefix = "Updated by ";
    }

    if (e.actorKind) {
        const std::string& actor = *e.actorKind;
        if (actor == "ai") return prefix + "Tavik";
        if (actor == "automation") return prefix + (e.actorId == "tavik" ? "Tavik" : "automation");
        if (actor == "human") return prefix + (e.authorName.empty() ? std::string("a teammate") : e.authorName);
        if (actor == "provider") return e.providerName.empty() ? "Synced activity" : e.providerName;
        if (actor == "system") return "Recorded automatically";
    }
    if (k == "ai") return removal ? "Removed by Tavik" : "Tagged by Tavik";
    if (!e.automation.empty()) return "Sent by automation";
    if (k != "tag") return "Recorded activity";
    return removal ? "Tag removed \u00B7 author unavailable" : "Tag added \u00B7 author unavailable";
}

std::optional<TimelineFacts::CallRecord> TimelineFacts::callRecord(const TimelineEvent& e, const std::string& zone,
                                                                   const std::string& locale) {
    if (!isCall(e) || !e.detail) return std::nullopt;
    const std::string& d = *e.detail;
    const auto at = d.rfind(kCallSeparator);
    if (at == std::string::npos) return std::nullopt;
    const std::string_view when = std::string_view(d).substr(at + kCallSeparator.size());
    std::optional<double> moment = parseInternetTime(when, true);
    if (!moment) moment = parseInternetTime(when, false);
    if (!moment) return std::nullopt;
    return CallRecord{d.substr(0, at), "Scheduled for " + scheduledText(*moment, zone, locale)};
}

std::optional<std::string> TimelineFacts::contact(const std::string& direction) {
    if (direction == "out") return std::string("Your team sent the first recorded message.");
    if (direction == "in") return std::string("The lead sent the first recorded message.");
    return std::nullopt;
}

}  // namespace tavik
