#pragma once
// One Instagram conversation as the inbox shows it: the lead, the thread, the
// newest message as a preview, how urgent a reply is, stage and tags, who
// owns the lead, the assistant's triage verdict and any follow-up that is
// due. Every screen that lists leads reads this value; the row query builds
// it and the inbox's build pass fills the fields it owns on its copies. Two
// rows are equal when every field is.
#include "core/messaging/automatic_follow_up.h"
#include "core/messaging/inbox_ownership.h"
#include "core/messaging/inbox_priority_context.h"
#include "core/messaging/inbox_tag.h"
#include "core/messaging/inbox_triage.h"
#include "core/util/urgency.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavik {

struct ThreadRowModel {
    // What every inbox build reads of every row (filter, facet counts,
    // grouping, queues) comes first, so it shares the row's first cache lines.
    std::string id;  // the person id: the row's identity everywhere in the inbox
    std::string stage;
    std::vector<std::string> tagIds;  // every tag, hidden ones included
    std::string setterId;
    std::string closerId;
    std::optional<double> windowExpiresAt;  // end of the 24-hour reply window
    std::optional<double> lastInboundAt;
    std::optional<double> quietSince;
    std::int64_t unread = 0;
    bool needsALook = false;  // a tag suggestion waits for review
    Urgency urgency = Urgency::resting;
    std::optional<InboxOwnership> ownership;
    std::optional<AutomaticFollowUp> automaticFollowUp;

    std::string threadId;
    std::string handle;  // as stored, with its leading "@"
    std::string displayName;
    std::string avatarPath;
    std::string preview;
    std::string stageLabel;
    std::vector<ThreadTag> tags;  // visible tags
    std::string stamp;            // compact age of the last message
    std::optional<std::string> urgencyWhy;
    std::optional<InboxPriorityContext> priorityContext;  // the build pass fills it
    std::optional<InboxTriage> triage;
    bool outbound = false;  // the newest message (pending and failed sends included) is ours
    std::string avatarSeed;
    bool archived = false;
    bool isPrivate = false;
    bool verified = false;
    bool helping = false;  // the build pass sets it for teammates who only help
    std::optional<double> followUpAt;
    std::optional<double> latestReadAt;
    std::optional<double> lastMessageAt;  // send time of the latest delivered message
    // The thread's last message time (pending and failed sends included):
    // the list's order, newest first, ties by thread id.
    std::optional<double> listedAt;
    // Display name, handle and preview folded for the inbox search (case and
    // diacritics dropped), each followed by U+0001.
    std::string searchText;

    // A row without a handle whose display name is only number characters
    // (any script): a raw Instagram id, not a name.
    bool unnamed() const;
    // The name every screen shows for the conversation.
    std::string shownName() const;

    bool operator==(const ThreadRowModel&) const = default;
};

// A row as the inbox passes it around: shared and never changed, so a
// snapshot, its groups and its queues hold the same rows without copying
// them. Never null.
using ThreadRowRef = std::shared_ptr<const ThreadRowModel>;

// The order of the row query: newest `listedAt` first, rows without one
// last, ties by thread id. Total, so a row's place in any list kept in this
// order can be found by binary search.
struct InboxListOrder {
    static bool before(const ThreadRowModel& a, const ThreadRowModel& b) {
        if (a.listedAt != b.listedAt) {
            if (!a.listedAt) return false;
            if (!b.listedAt) return true;
            return *a.listedAt > *b.listedAt;
        }
        return a.threadId < b.threadId;
    }

    // In a list sorted by `less`, takes the row of `old`'s thread out (when
    // `old` is given and listed) and puts `row` in (when given), moving only
    // the rows between the two places when both are. Answers the row taken
    // out, or null.
    template <typename Less>
    static ThreadRowRef replace(std::vector<ThreadRowRef>& list, const ThreadRowModel* old, ThreadRowRef row,
                                Less less) {
        const auto place = [&](const ThreadRowModel& r) {
            return std::lower_bound(list.begin(), list.end(), r,
                                    [&](const ThreadRowRef& a, const ThreadRowModel& b) { return less(*a, b); });
        };
        auto from = old ? place(*old) : list.end();
        if (from != list.end() && (*from)->threadId != old->threadId) from = list.end();
        ThreadRowRef out = from != list.end() ? *from : nullptr;
        if (from == list.end()) {
            if (row) list.insert(place(*row), std::move(row));
        } else if (!row) {
            list.erase(from);
        } else {
            // One pass of moves over the rows in between (a rotation would
            // swap each of them).
            const auto to = place(*row);
            if (to <= from) {
                std::move_backward(to, from, from + 1);
                *to = std::move(row);
            } else {
                std::move(from + 1, to, from);
                *(to - 1) = std::move(row);
            }
        }
        return out;
    }
};

}  // namespace tavik
