#pragma once
// A lead's tags as the inbox shows them: the packed tag column of the row
// queries decoded into records, whether an assistant tag still applies, the
// one tag worth a secondary chip on the row, and the chip's explanation.
//
// The packed column: records joined by U+0002, fields by U+0001; a record
// has 8 fields (label, facet, id, applied-at, by, why, evidence as a JSON
// array of strings, confidence) or 4 (label, facet, id, applied-at).
#include "core/messaging/inbox_tag.h"

#include <optional>
#include <string>
#include <vector>

namespace tavik {

class InboxSignalDisplay {
public:
    InboxSignalDisplay() = delete;

    // Records in column order; pieces of another field count are skipped.
    static std::vector<InboxTag> decode(const std::string& column);

    // Whether a tag marks a conversation the business opened.
    static bool isOutboundOrigin(const std::optional<std::string>& id, const std::string& label,
                                 const std::optional<std::string>& facet);
    static bool isOutboundOrigin(const InboxTag& tag);

    // The tag's chip rank (lower is more important), or none when it never
    // becomes a chip.
    static std::optional<int> rank(const InboxTag& tag);

    // Whether the tag still applies given the conversation's latest inbound
    // and latest message times.
    static bool isCurrent(const InboxTag& tag, std::optional<double> lastInboundAt,
                          std::optional<double> lastMessageAt);

    // The secondary chip among a row's tags, or none.
    static std::optional<InboxTag> secondary(const std::vector<InboxTag>& tags, std::optional<double> lastInboundAt,
                                             std::optional<double> lastMessageAt);
};

// The same operations on the inbox row's tags, and the chip's help text.
class InboxTagPriority {
public:
    InboxTagPriority() = delete;

    static std::vector<ThreadTag> decode(const std::string& column) { return InboxSignalDisplay::decode(column); }
    static bool isCurrent(const ThreadTag& tag, std::optional<double> lastInboundAt,
                          std::optional<double> lastMessageAt) {
        return InboxSignalDisplay::isCurrent(tag, lastInboundAt, lastMessageAt);
    }
    static std::optional<ThreadTag> secondary(const std::vector<ThreadTag>& tags, std::optional<double> lastInboundAt,
                                              std::optional<double> lastMessageAt) {
        return InboxSignalDisplay::secondary(tags, lastInboundAt, lastMessageAt);
    }

    // The tag's reason, its evidence in typographic quotes and the guidance
    // of its signal action, non-empty lines joined by a blank line.
    static std::string explanation(const ThreadTag& tag);
};

}  // namespace tavik
