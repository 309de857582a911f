#pragma once
// The one statement behind both inbox row readers: every conversation of the
// workspace with its lead, one result row per thread, every per-row fact a
// correlated subquery, so a full load costs one statement whatever the
// workspace's size. The inbox's own rows and the reader rows differ in three
// places, which are the options; `read` turns one result row into the facts
// both row types are made of.
#include "core/messaging/automatic_follow_up.h"
#include "core/messaging/inbox_tag.h"
#include "core/messaging/inbox_triage.h"
#include "core/util/urgency.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace tavik {

class Statement;
class TavikDB;

class InboxRowSql {
public:
    struct Options {
        bool tagIds = true;             // select every tag id of the person, hidden ones included
        std::string missingBy;          // what a tag without a recorded applier reads as
        std::string missingConfidence;  // SQL literal for a tag without a recorded confidence
        // Only the conversations of the people in the JSON list bound to ?1.
        bool onlyPeople = false;
    };
    // The inbox's own rows and the daily brief's reader rows.
    static Options inbox() { return {true, "human", "1"}; }
    static Options reader() { return {false, "", "0"}; }

    static std::string statement(const Options& options);

    // The built-in stages, looked up by key, built once per load.
    struct Stages {
        std::map<std::string, std::string> label;
        std::map<std::string, std::optional<int>> sla;
        static Stages builtIn();
    };

    // One result row, mapped.
    struct Facts {
        std::string person;
        std::string handle;
        std::string name;
        std::string stage;
        std::string stageLabel;
        std::optional<double> threadLastMessageAt;
        std::optional<double> lastInboundAt;
        std::int64_t unread = 0;
        std::optional<double> windowExpiresAt;
        std::string threadId;
        std::string preview;
        bool outbound = false;
        std::vector<InboxTag> tags;
        std::vector<std::string> tagIds;
        std::string setterId;
        std::string closerId;
        std::string avatarPath;
        bool archived = false;
        bool isPrivate = false;
        bool verified = false;
        std::optional<double> followUpAt;
        std::optional<double> latestDeliveredAt;
        std::optional<double> latestReadAt;
        Urgency urgency = Urgency::resting;
        std::optional<AutomaticFollowUp> automaticFollowUp;
        std::optional<InboxTriage> triage;

        // The columns that still need decoding, as copied from the row.
        struct Raw {
            std::string tags;
            std::string tagIds;
            std::string followUpState;
            std::string followUpControl;
            std::string latestId;
            bool latestInbound = false;
            bool automated = false;
            std::optional<double> progressAt;
            std::optional<double> nextCallAt;
            std::string triage;
        } raw;
    };
    // The row's columns as they stand (cheap: runs while the statement steps).
    static Facts copy(const Statement& st);
    // The decoded verdicts, tags, stage label and urgency (pure: any thread).
    static void settle(Facts& facts, double now, const Stages& stages);

    // Runs the statement on the database queue and hands every row, settled,
    // to `emit` with its index in statement order. Rows are settled and
    // emitted on worker threads in batches while the queue steps on, so a
    // large workspace's decoding does not hold the database queue; `emit`
    // must only touch the row of its own index. `prepare` hears, before the
    // first row, at most how many rows will come. Answers the row count.
    static std::size_t each(TavikDB& db, const std::string& sql, double now, const Stages& stages,
                            const std::function<void(std::size_t upperBound)>& prepare,
                            const std::function<void(std::size_t index, Facts&& facts)>& emit);
    // The same, with `before` run inside the rows' read snapshot first: it
    // reads what must agree with the rows and answers the JSON list of people
    // that a statement made with `onlyPeople` binds to ?1 (any text for one
    // without); nothing reads no rows.
    using Before = std::function<std::optional<std::string>(sqlite3* handle)>;
    static std::size_t each(TavikDB& db, const std::string& sql, double now, const Stages& stages, const Before& before,
                            const std::function<void(std::size_t upperBound)>& prepare,
                            const std::function<void(std::size_t index, Facts&& facts)>& emit);

    // The reply urgency of a conversation: window end, last inbound and last
    // outbound times and the stage's reply target in hours.
    static Urgency urgency(std::optional<double> expires, std::optional<double> lastInbound,
                           std::optional<double> lastOutbound, std::optional<int> sla, double now);
};

}  // namespace tavik
