#pragma once
// A person's verdicts on the assistant's tags: confirming a tag it proposed
// or applied ("yes") or removing it ("no") leaves one decision row and one
// correction, so the assistant learns which of its tags were right. Learning
// rules from examples is the service's work; here an applied example is only
// sent up at once.
//
// Blocks on the database queue; never call it from there.
#include "core/leads/lead_env.h"

#include <optional>
#include <string>

namespace tavik {

class OSMirror;

class TagDecisions {
public:
    TagDecisions() = delete;

    // The assistant's reason for the tag on the person: a pending
    // suggestion's, else its own applied row's (possibly empty); none when
    // it has neither.
    static std::optional<std::string> priorWhy(const std::string& person, const std::string& tag,
                                               const LeadEnv& env = LeadEnv::app());
    // Records the verdict ("yes" keeps the tag, anything else removes it)
    // with the assistant's reason at the time. Failures are not reported.
    static void record(const std::string& person, const std::string& tag, const std::string& decision,
                       const std::string& why, const LeadEnv& env = LeadEnv::app());
    // The decision row's id: one per person, tag, decision and second.
    static std::string decisionId(const std::string& person, const std::string& tag, const std::string& decision,
                                  double at);
};

class TagLearn {
public:
    TagLearn() = delete;

    // After a person applied a tag: one pass of the change-log mirror, off
    // the caller's thread and not awaited, so the example reaches the
    // service now. Nothing for an empty label or person, or a dry run.
    static void learn(const std::string& label, const std::string& person, bool dry);
    static void learn(const std::string& label, const std::string& person, bool dry, OSMirror& mirror);
    // Waits for the passes started so far (tests).
    static void settle();
};

}  // namespace tavik
