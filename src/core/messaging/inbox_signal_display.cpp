#include "core/messaging/inbox_signal_display.h"

#include "core/messaging/signal_action.h"

#include "core/util/json_string_list.h"
#include "core/util/utf8.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

namespace tavik {
namespace {

constexpr char kSignalRecordSeparator = '\x02';
constexpr char kSignalFieldSeparator = '\x01';

// The pieces of `text` between separators; empty pieces kept.
std::vector<std::string_view> signalSplit(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        pieces.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return pieces;
        start = at + 1;
    }
}

// A decimal number written by the database, read the same whatever the
// process's locale. Anything that is not wholly one finite number is 0.
double signalNumber(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return 0;
    return value;
}

std::vector<std::string> signalEvidence(std::string_view text) {
    if (text == "[]") return {};
    return parseJsonStringList(text).value_or(std::vector<std::string>{});
}

std::string signalFoldedLabel(const std::string& label) { return utf8::lower(utf8::trimmed(label)); }

template <std::size_t N>
bool signalOneOf(const std::string& value, const std::array<std::string_view, N>& choices) {
    return std::find(choices.begin(), choices.end(), value) != choices.end();
}

// Facets whose assistant tags describe the conversation's latest turn, so a
// newer message or a doubtful read makes them stale.
constexpr std::array<std::string_view, 5> kSignalMomentFacets = {"signal", "objection", "temperature", "risk",
                                                                 "budget"};
// Assistant tags about the lead's silence: stale once the lead writes again.
constexpr std::array<std::string_view, 3> kSignalSilenceIds = {"tag_temp_cold", "tag_fact_noreply", "tag_fact_seen"};
constexpr double kSignalMinimumConfidence = 0.8;

struct SignalIdRank {
    std::string_view id;
    int rank;
};
constexpr std::array<SignalIdRank, 17> kSignalIdRanks = {{
    {"tag_fact_window", 0},
    {"tag_temp_cold", 10},
    {"tag_risk_pitching", 11},
    {"tag_risk_competitor", 11},
    {"tag_risk_freebie", 11},
    {"tag_risk_waster", 11},
    {"tag_sig_start", 20},
    {"tag_sig_call", 20},
    {"tag_sig_fast", 20},
    {"tag_sig_price", 21},
    {"tag_sig_proof", 21},
    {"tag_sig_included", 21},
    {"tag_sig_timeline", 21},
    {"tag_budget_none", 30},
    {"tag_temp_hot", 40},
    {"tag_temp_warm", 41},
    {"tag_fact_noreply", 70},
}};

struct SignalFacetRank {
    std::string_view facet;
    int rank;
};
constexpr std::array<SignalFacetRank, 8> kSignalFacetRanks = {{
    {"objection", 31},
    {"risk", 31},
    {"temperature", 42},
    {"signal", 50},
    {"budget", 50},
    {"relationship", 60},
    {"engagement", 70},
    {"origin", 100},
}};
constexpr int kSignalOtherFacetRank = 80;

// Receipts and placeholders say nothing about the lead worth a chip.
constexpr std::array<std::string_view, 5> kSignalQuietLabels = {"read", "read, no reply", "seen", "delivered",
                                                                "not enough yet"};


}  // namespace

std::vector<InboxTag> InboxSignalDisplay::decode(const std::string& column) {
    std::vector<InboxTag> tags;
    for (const auto piece : signalSplit(column, kSignalRecordSeparator)) {
        if (piece.empty()) continue;
        const auto fields = signalSplit(piece, kSignalFieldSeparator);
        if (fields.size() != 4 && fields.size() != 8) continue;
        InboxTag tag;
        tag.label = std::string(fields[0]);
        if (!fields[1].empty()) tag.facet = std::string(fields[1]);
        tag.tagID = std::string(fields[2]);
        tag.appliedAt = signalNumber(fields[3]);
        if (fields.size() == 8) {
            tag.by = std::string(fields[4]);
            tag.why = std::string(fields[5]);
            tag.evidence = signalEvidence(fields[6]);
            tag.confidence = signalNumber(fields[7]);
        } else {
            tag.confidence = 1.0;
        }
        tags.push_back(std::move(tag));
    }
    return tags;
}

bool InboxSignalDisplay::isOutboundOrigin(const std::optional<std::string>& id, const std::string& label,
                                          const std::optional<std::string>& facet) {
    if (id && *id == "tag_origin_outbound") return true;
    return facet && *facet == "origin" && signalFoldedLabel(label) == "outbound";
}

bool InboxSignalDisplay::isOutboundOrigin(const InboxTag& tag) {
    return isOutboundOrigin(tag.tagID, tag.label, tag.facet);
}

std::optional<int> InboxSignalDisplay::rank(const InboxTag& tag) {
    const std::string& id = tag.id();
    if (isOutboundOrigin(tag)) return std::nullopt;
    if (id == "tag_fact_seen" || id == "tag_temp_unknown") return std::nullopt;
    if (signalOneOf(signalFoldedLabel(tag.label), kSignalQuietLabels)) return std::nullopt;
    if (tag.facet && *tag.facet == "qualification") return std::nullopt;
    for (const auto& entry : kSignalIdRanks) {
        if (entry.id == id) return entry.rank;
    }
    if (tag.facet) {
        for (const auto& entry : kSignalFacetRanks) {
            if (entry.facet == *tag.facet) return entry.rank;
        }
    }
    return kSignalOtherFacetRank;
}

bool InboxSignalDisplay::isCurrent(const InboxTag& tag, std::optional<double> lastInboundAt,
                                   std::optional<double> lastMessageAt) {
    if (tag.by != "ai") return true;
    if (tag.facet && signalOneOf(*tag.facet, kSignalMomentFacets)) {
        if (tag.confidence < kSignalMinimumConfidence) return false;
        if (tag.appliedAt > 0 && lastMessageAt && *lastMessageAt > tag.appliedAt) return false;
    }
    if (signalOneOf(tag.id(), kSignalSilenceIds) && lastInboundAt.value_or(0) > tag.appliedAt) return false;
    return true;
}

std::optional<InboxTag> InboxSignalDisplay::secondary(const std::vector<InboxTag>& tags,
                                                      std::optional<double> lastInboundAt,
                                                      std::optional<double> lastMessageAt) {
    const InboxTag* best = nullptr;
    int bestRank = 0;
    for (const auto& tag : tags) {
        const auto tagRank = rank(tag);
        if (!tagRank || !isCurrent(tag, lastInboundAt, lastMessageAt)) continue;
        const bool better = !best || *tagRank < bestRank ||
                            (*tagRank == bestRank && (tag.appliedAt > best->appliedAt ||
                                                      (tag.appliedAt == best->appliedAt && tag.id() < best->id())));
        if (better) best = &tag, bestRank = *tagRank;
    }
    if (!best) return std::nullopt;
    return *best;
}

std::string InboxTagPriority::explanation(const ThreadTag& tag) {
    std::vector<std::string> lines;
    lines.push_back(tag.why);
    for (const auto& quote : tag.evidence) lines.push_back("\u201C" + quote + "\u201D");
    if (auto action = SignalAction::forTag(tag.id())) lines.push_back(action->guidance);
    std::string out;
    for (const auto& line : lines) {
        if (line.empty()) continue;
        if (!out.empty()) out += "\n\n";
        out += line;
    }
    return out;
}

}  // namespace tavik
