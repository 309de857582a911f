#pragma once
// A reminder on one conversation to write to the lead again at a chosen time.
// A thread holds at most one, in its follow_up_at, follow_up_why and
// follow_up_by columns, so the inbox query reads it with the rest of the row.
// Also the four quick times of the follow-up menu and the dismissal of the
// assistant's automatic follow-up for a person.
#include <optional>
#include <string>
#include <vector>

namespace tavik {

class Clock;
class TavikDB;
struct AutomaticFollowUp;

class FollowUp {
public:
    FollowUp() = delete;

    struct Due {
        std::string person;
        std::string thread;
        std::string why;
        double at = 0;
        bool operator==(const Due&) const = default;
    };

    struct Preset {
        std::string label;
        double at = 0;
        bool operator==(const Preset&) const = default;
    };

    // Sets (a time) or clears (no time) the thread's follow-up in one logged
    // write; a blank reason is stored as NULL and the setter only with a time.
    // Setting records the product event "follow_up_set". False when the
    // thread id is empty, writes are refused or the statement failed.
    static bool set(TavikDB& db, const std::string& thread, std::optional<double> at, const std::string& why,
                    const std::string& by, const Clock& clock);
    // The thread's follow-up, past or future; none when it has none.
    static std::optional<Due> pending(TavikDB& db, const std::string& thread);
    // "In 3 hours", "Tomorrow morning", "In 3 days", "Next week" from `from`,
    // the mornings at 09:00 in `zone` (an IANA id; empty: the system's).
    static std::vector<Preset> presets(double from, const std::string& zone = "");
    // Hides the assessment's automatic follow-up until a newer assessment:
    // the person's control row names its message id.
    static void dismiss(TavikDB& db, const std::string& person, const AutomaticFollowUp& assessment,
                        const Clock& clock);

    static std::string controlRowId(const std::string& person) { return "sum_followup_control_" + person; }
};

}  // namespace tavik
