#pragma once
// The eight built-in automation templates: a trigger, a goal and a short
// chain of steps whose texts are already written. The gallery lists them
// (`lead` first, then `rest`) and turns a picked one into a real, unarmed
// automation with `create`, which the user then edits.
//
// The catalogue is built once, on first use, and never changes; everything
// else here is a pure function of it, callable from any thread except
// `create`, which writes through the store (so not from the database queue).
#include "core/automations/automation.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavik {

class AutomationStore;

struct AutomationTemplate {
    // What counts as success; the gallery groups templates by it.
    enum class Goal { resources, calls, qualify, conversations };

    struct Step {
        std::string kind;
        AutomationMap config;
        bool operator==(const Step&) const = default;
    };

    std::string id;
    std::string title;  // also the name of the automation made from it
    std::string blurb;
    std::string glyph;  // artwork identifier of the template's mark
    std::string triggerKind;
    AutomationMap trigger;
    Goal goal = Goal::resources;
    std::string setup;    // what the user still has to set
    std::string journey;  // arrow-separated outline of the flow
    std::vector<Step> steps;

    bool operator==(const AutomationTemplate&) const = default;

    // Every goal, in the order the gallery lists them.
    static const std::array<Goal, 4>& goals();
    // The goal's user-visible title ("Share a resource", ...).
    static std::string_view goalTitle(Goal goal);
    // The goal with exactly this title; none for any other text.
    static std::optional<Goal> goalNamed(std::string_view title);
    // The goal's system symbol name.
    static std::string_view goalGlyph(Goal goal);
    // The "goalKind" trigger setting an automation made for this goal gets.
    static std::string_view goalKind(Goal goal);
};

struct AutomationTemplates {
    // The placeholder ids of unsaved steps: this prefix and the step number.
    static constexpr std::string_view kPlaceholderPrefix = "template_";

    // The eight templates, in catalogue order.
    static const std::vector<AutomationTemplate>& all();
    // The templates the gallery shows first, and the others in catalogue order.
    static std::vector<AutomationTemplate> lead();
    static std::vector<AutomationTemplate> rest();

    // The steps as unsaved nodes "template_0", "template_1", ... linked in
    // order; a question that is not the last step gets exits: "answer" and
    // every routing choice to the next step, "noanswer" to the last.
    static std::vector<AutomationNode> nodes(const AutomationTemplate& t);

    // Makes a new, unarmed automation of the template in `store` (graph
    // layout, "goalKind" from the goal, an empty comment "media" filter
    // dropped), adds its steps and wires their links and exits to the real
    // step ids. Answers the new id, or none when a write fails; a failure
    // after the automation row was written deletes what was made, so no
    // half-built automation is left behind.
    static std::optional<std::string> create(const AutomationTemplate& t, const AutomationStore& store);
    // The same in the program's store.
    static std::optional<std::string> create(const AutomationTemplate& t);
};

}  // namespace tavik
