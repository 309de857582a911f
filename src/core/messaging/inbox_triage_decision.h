#pragma once
// The team's decision about the current activity of one conversation, taken
// from its assessment sheet: keep it in Needs attention ("review") or mark
// the activity handled ("done"). It is stored as the person's control row of
// the summaries ("sum_inbox_control_" + person id, kind "inbox_control") in
// one change-logged write, so it reaches the service with the change log.
// The local inbox never reads control rows: the conversation moves only when
// the service sends back a rewritten assessment. Also the texts the sheet
// derives from the assessment.
#include "core/messaging/inbox_triage.h"

#include <optional>
#include <string>

namespace tavik {

class TavikDB;

class InboxTriageDecision {
public:
    InboxTriageDecision() = delete;

    static constexpr const char* kReview = "review";
    static constexpr const char* kDone = "done";

    static std::string rowId(const std::string& personID) { return "sum_inbox_control_" + personID; }

    // The compact JSON body {"version":1,"source":…,"action":…}; none when a
    // text is not UTF-8 (the body cannot be written then).
    static std::optional<std::string> body(const std::string& source, const std::string& decision);

    // Replaces the person's control row with `decision` at `now` (seconds
    // since 1970) in one change-logged write, run on the database's queue
    // while the caller waits. True only when the write committed; refused
    // writes, a body that cannot be built and a failed statement leave the
    // database as it was and answer false.
    static bool save(TavikDB& db, const std::string& personID, const InboxTriage& triage, const std::string& decision,
                     double now);

    // The business-fit headline: "Not established yet" for "unknown", else
    // every word (runs between white space) with its first letter upper-case
    // and the rest lower-case; empty stays empty.
    static std::string fitHeadline(const std::string& fit);
    // The next-action label of the assessment.
    static std::string label(const InboxTriage& triage) { return triage.label(); }
};

}  // namespace tavik
