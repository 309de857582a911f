#pragma once
// The one writer of a lead's pipeline stage. A move names who asks for it:
// a person by hand (also when confirming a move the assistant proposed), an
// automation, or the assistant itself, which is always refused. A move
// writes the new stage and its "stage" event in one logged transaction and,
// when a person overrides a stage the assistant had reasoned about, keeps
// the override as a correction for the assistant.
//
// Blocks on the database queue; never call it from there.
#include "core/leads/lead_env.h"
#include "core/team/lead_actor.h"

#include <optional>
#include <string>
#include <utility>

namespace tavik {

struct StageMove {
    using By = LeadActor;
    // The record that caused a move: (table, row id).
    using Ref = std::pair<std::string, std::string>;

    // True when the move was written. Refused, writing nothing: a move by
    // the assistant, an empty person or key, a key outside the stage list
    // (labels are not keys), a private lead unless the owner moves it by
    // hand, the stage the lead already has, and a person with no row.
    static bool set(const std::string& person, const std::string& to, By by, const std::string& why,
                    const std::optional<Ref>& ref = std::nullopt, const LeadEnv& env = LeadEnv::app());
    // The stored stage key; empty when there is none.
    static std::string current(const std::string& person, const LeadEnv& env = LeadEnv::app());
    // The reason of the assistant's newest stage event for the lead, if it
    // gave one.
    static std::optional<std::string> lastReason(const std::string& person, const LeadEnv& env = LeadEnv::app());
    // The label of a stage key; an unknown key stands for itself.
    static std::string label(const std::string& key);
};

}  // namespace tavik
