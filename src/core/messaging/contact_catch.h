#pragma once
// Picks the e-mail address and phone number a lead typed into a message and
// stores them on the lead: in the person's `email` and `phone` columns and as
// identities the person stated (confidence 0.95). The inbound applier runs it
// on every inbound message that carries no spam or automation mark.
#include <string>

namespace tavik {

class Clock;
class TavikDB;

class ContactCatch {
public:
    ContactCatch() = delete;

    struct Found {
        std::string email;  // lower-case; empty when none
        std::string phone;  // as written; empty when none
        bool operator==(const Found&) const = default;
    };

    // The first e-mail address and the first acceptable phone number. Any thread.
    static Found scan(const std::string& text);
    // Writes each found value that differs from the person's current one, each
    // in its own logged write; true when at least one write committed.
    static bool record(TavikDB& db, const Found& found, const std::string& person, const Clock& clock);

    // Identity id of a stated value: "ident_", the kind, "_" and the decimal
    // stable hash of the value.
    static std::string identityId(const std::string& kind, const std::string& value);
};

}  // namespace tavik
