#pragma once
// Every Instagram conversation of the workspace with its lead, for readers
// that are not the inbox screen (the daily brief tells from these rows which
// leads the signed-in member may see). The same statement and rules as the
// inbox's own rows, with three differences: no list of every tag id, a tag
// without a recorded applier reads as "" and without a confidence as 0, and
// `lastMessageAt` is the thread's last-message time (now when it has none).
#include "core/messaging/automatic_follow_up.h"
#include "core/messaging/inbox_tag.h"
#include "core/messaging/inbox_triage.h"
#include "core/util/urgency.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavik {

class TavikDB;

struct InboxRow {
    std::string id;
    std::string threadId;
    std::string handle;
    std::string name;
    std::string stage;
    std::string stageLabel;
    std::string preview;
    bool outbound = false;
    std::int64_t unread = 0;
    double lastMessageAt = 0;
    std::optional<double> lastInboundAt;
    std::optional<double> windowExpiresAt;
    std::vector<InboxTag> tags;
    std::string setterId;
    std::string closerId;
    std::string avatarPath;
    bool archived = false;
    bool isPrivate = false;
    bool verified = false;
    Urgency urgency = Urgency::resting;
    std::optional<double> followUpAt;
    std::optional<AutomaticFollowUp> automaticFollowUp;
    std::optional<InboxTriage> triage;
    std::optional<double> latestReadAt;

    bool operator==(const InboxRow&) const = default;
};

class InboxQuery {
public:
    InboxQuery() = delete;

    // Statement order, newest conversation first; empty when the store is
    // not open or the statement cannot be prepared. Blocks on the database.
    static std::vector<InboxRow> rows(double now);
    static std::vector<InboxRow> rows(TavikDB& db, double now);

    static Urgency urgency(std::optional<double> expires, std::optional<double> lastInbound,
                           std::optional<double> lastOutbound, std::optional<int> sla, double now);
};

}  // namespace tavik
