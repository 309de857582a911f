#pragma once
// One tag applied to a lead as the inbox rows carry it: what the tags table
// and the person's tag row say, decoded from the packed column the row
// queries deliver. The inbox's own rows and the reader rows use the same
// record.
#include <optional>
#include <string>
#include <vector>

namespace tavik {

struct InboxTag {
    std::string label;
    std::optional<std::string> facet;  // absent when the stored facet is empty
    std::optional<std::string> tagID;
    double appliedAt = 0;  // 0: not recorded
    std::string by;        // "human", "ai", "automation", ...
    std::string why;
    std::vector<std::string> evidence;
    double confidence = 1;

    // The tag's identity: its id, else its label.
    const std::string& id() const { return tagID ? *tagID : label; }

    bool operator==(const InboxTag&) const = default;
};

// The tag as an inbox conversation row carries it: the same eight fields.
using ThreadTag = InboxTag;

}  // namespace tavik
