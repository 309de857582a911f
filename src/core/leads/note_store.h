#pragma once
// Teammates' internal notes on a lead, over the `notes` table: a lead's
// notes, one teammate's notes across leads, deleting a note through the
// change-logged write, and which teammates a text mentions. Notes are never
// added here; rows arrive from elsewhere (the service, the migration of the
// assistant's reasoned stage moves).
//
// Every call blocks on the database queue; never call one from inside a
// database step.
#include "core/leads/lead_env.h"
#include "core/team/team_member.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavik {

struct PersonNote {
    std::string id;
    std::string body;
    std::string authorId;  // empty when none is stored
    std::string personId;
    std::vector<std::string> mentionIds;  // stored order
    double createdAt = 0;

    bool operator==(const PersonNote&) const = default;
};

class NoteStore {
public:
    NoteStore() = delete;

    static constexpr int kPageSize = 200;

    // The lead's notes, newest first, at most `kPageSize`; empty for an empty id.
    static std::vector<PersonNote> load(const std::string& person, const LeadEnv& env = LeadEnv::app());
    // One teammate's notes with the lead's display name, newest first, at
    // most `limit`, leaving out deleted leads; empty for an empty id.
    static std::vector<std::pair<PersonNote, std::string>> byAuthor(const std::string& author, int limit,
                                                                    const LeadEnv& env = LeadEnv::app());
    // Deletes the lead's note and touches the lead, in one logged write.
    // Only a note of that lead is deleted; when none was, nothing is written
    // at all and the answer is false (as when writes are switched off).
    static bool remove(const std::string& noteId, const std::string& person, const LeadEnv& env = LeadEnv::app());
    // The ids of the members the text mentions as "@" and their whole name,
    // ignoring case, longest name first (so "@Ann Marie" also names an
    // "Ann"). A member without a name is never mentioned.
    static std::vector<std::string> mentions(std::string_view text, const std::vector<TeamMember>& roster);
};

}  // namespace tavik
