#pragma once
// The inbox's rows and the two thread flags owners control. `load` builds
// every row of the workspace with one statement (every per-row fact a
// correlated subquery); `hidden` lists the conversations kept out of the
// inbox so they can be restored; `setArchived` and `setPrivate` are the
// owner's flag writes. Holds no state: every call reads the database afresh.
//
// Reads and writes block on the database queue; never call them from it.
#include "core/messaging/inbox_row_sql.h"
#include "core/messaging/thread_row_model.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tavik {

class Clock;
class TavikDB;

class ThreadQuery {
public:
    ThreadQuery() = delete;

    // Every conversation of the workspace, newest first: not the deleted
    // people, the spam or automation threads, nor the excluded accounts.
    static std::vector<ThreadRowModel> load();
    static std::vector<ThreadRowModel> load(TavikDB& db, double now);

    // What a row is made of besides its statement row: the active team's
    // names and avatars (the ownership line) and the people with a tag
    // suggestion waiting (empty until lead intelligence installs its hook).
    struct Team {
        std::map<std::string, std::string> names;
        std::map<std::string, std::string> avatars;
        static Team read(TavikDB& db);
    };
    static std::set<std::string> needingALook();
    // One settled statement row as an inbox row.
    static ThreadRowModel row(InboxRowSql::Facts&& facts, const Team& team, const std::set<std::string>& review,
                              double now);

    // One conversation kept out of the inbox.
    struct Hidden {
        std::string person;
        std::string handle;
        std::string name;
        std::string why;
        bool excluded = false;  // the handle is on the excluded-accounts list
        std::string thread;
        bool operator==(const Hidden&) const = default;
    };
    // Spam and automation threads (archived or not) and excluded accounts,
    // newest first, at most 200. Private conversations are the owner's only.
    static std::vector<Hidden> hidden();
    static std::vector<Hidden> hidden(TavikDB& db, const std::string& role);

    // Owner only; any other role changes nothing. An archive that committed
    // has the assistant forget what it keeps about the lead. Both ask the
    // live inbox for a rebuild afterwards, whatever happened.
    static void setArchived(const std::string& threadId, bool archived);
    static void setArchived(TavikDB& db, const Clock& clock, const std::string& role, const std::string& threadId,
                            bool archived);
    static void setPrivate(const std::string& threadId, bool isPrivate);
    static void setPrivate(TavikDB& db, const Clock& clock, const std::string& role, const std::string& threadId,
                           bool isPrivate);

    // Compact age: "now", minutes, hours or days ("59m", "1h", "3d").
    static std::string ago(double t, double now);
    // A duration spelled out: "1 hour", "2 days", "2 weeks", "1 month".
    static std::string spellGap(double seconds);
    // The reply urgency of a row; the stage's kind decides nothing.
    static Urgency urgency(std::optional<double> expires, std::optional<double> lastInbound,
                           std::optional<double> lastOutbound, std::optional<std::string> stageKind,
                           std::optional<int> sla, double now);
};

}  // namespace tavik
