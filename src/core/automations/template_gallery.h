#pragma once
// What the "Create automation" gallery lists: every template, or those a goal
// and a search text leave, under the titles of their sections. Pure
// functions of the catalogue; callable from any thread.
#include "core/automations/automation_templates.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavik {

struct TemplateGallery {
    static constexpr std::string_view kEssentials = "Everyday essentials";
    static constexpr std::string_view kKeepGoing = "Keep the conversation going";
    static constexpr std::string_view kNoMatches = "No matching templates";
    // Shown in place of cards by a section with nothing in it.
    static constexpr std::string_view kEmptyLine = "Try a different search or choose All templates.";

    struct Section {
        std::string title;
        std::vector<AutomationTemplate> templates;
        bool operator==(const Section&) const = default;
    };

    // Whether a goal or a search narrows the gallery.
    static bool filtered(std::optional<AutomationTemplate::Goal> goal, const std::string& search);
    // The templates, in catalogue order, of the goal (any goal when none) whose
    // title or blurb contains the search text (any when empty). The text is
    // used as typed.
    static std::vector<AutomationTemplate> shown(std::optional<AutomationTemplate::Goal> goal,
                                                 const std::string& search);
    // Unfiltered: the lead templates, then the rest. Filtered: one section of
    // what is shown, titled by its count.
    static std::vector<Section> sections(std::optional<AutomationTemplate::Goal> goal, const std::string& search);
    // "1 template", "3 templates"; "No matching templates" for none.
    static std::string countTitle(std::size_t count);
    // The step-count pill of a card: "1 step", "4 steps".
    static std::string stepCount(std::size_t count);

    // Whether `text` contains `search` the way people search: by the rules of
    // the user's language, ignoring case and diacritics ("e" finds "É"). An
    // empty search is in every text.
    static bool contains(const std::string& text, const std::string& search);
};

}  // namespace tavik
