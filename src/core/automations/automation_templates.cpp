#include "core/automations/automation_templates.h"

#include "core/automations/automation_graph.h"
#include "core/automations/automation_store.h"

#include <algorithm>

namespace tavik {

namespace {

using Goal = AutomationTemplate::Goal;

// A question waits an hour for its answer.
constexpr const char* kAnswerMinutes = "60";

std::vector<AutomationTemplate> catalogue() {
    std::vector<AutomationTemplate> out;
    out.push_back({"dm-high-intent",
                   "Comment to DM",
                   "Send the resource they asked for when they comment your keyword.",
                   "tpl-comment-to-dm",
                   "comment",
                   {{"words", "guide"}, {"media", ""}, {"replyPublic", "1"}, {"replyText", "Just sent you a DM."}},
                   Goal::resources,
                   "Choose your post, keyword, and resource.",
                   "Comment \u2192 Resource in DMs",
                   {{"resource", {{"text", "Hey {{first_name}} \u2014 here's the resource you asked for."}}}}});
    out.push_back({"story-reply-dm",
                   "Story Reply to DM",
                   "Send a DM when someone replies to your story. Add an optional keyword filter.",
                   "tpl-story-reply",
                   "story_reply",
                   {{"words", ""}},
                   Goal::conversations,
                   "Review the reply; add a keyword if needed.",
                   "Story reply \u2192 DM",
                   {{"message", {{"text", "Thanks for replying, {{first_name}}. What stood out to you?"}}}}});
    out.push_back({"dm-keyword",
                   "Keyword to DM",
                   "Send a resource when someone sends your keyword in a DM.",
                   "tpl-dm-keyword",
                   "dm_keyword",
                   {{"words", "guide"}},
                   Goal::resources,
                   "Choose your keyword and resource.",
                   "Keyword in DM \u2192 Resource in DMs",
                   {{"resource", {{"text", "Here you go, {{first_name}}. Let me know what you think."}}}}});
    out.push_back(
        {"book-call-dm",
         "Share your booking link",
         "Give someone who asks for a call a direct way to choose a time.",
         "tpl-book-a-call",
         "dm_keyword",
         {{"words", "call, book"}},
         Goal::calls,
         "Choose your keyword and booking link.",
         "DM keyword \u2192 Booking link",
         {{"resource", {{"text", "Hey {{first_name}} \u2014 you can see the available times and book here."}}}}});
    out.push_back({"consult-setter",
                   "Understand their needs",
                   "Ask about their goal and timing, then let your team take it from there.",
                   "tpl-consult-setter",
                   "dm_keyword",
                   {{"words", "help, work with you"}},
                   Goal::qualify,
                   "Adjust the keyword and two questions.",
                   "Goal \u2192 Timing \u2192 Team notified",
                   {{"ask",
                     {{"text", "Hey {{first_name}} \u2014 what would you most like help with?"},
                      {"capture", "goal"},
                      {"timeoutMinutes", kAnswerMinutes}}},
                    {"ask",
                     {{"text", "And when are you hoping to get started?"},
                      {"quickReplies", "This month,Next month,Just exploring"},
                      {"capture", "timeline"},
                      {"timeoutMinutes", kAnswerMinutes}}},
                    {"notify", {{"text", "New inquiry: review their goal and timing in the conversation."}}},
                    {"stop", {}}}});
    out.push_back({"collect-email",
                   "Collect an email",
                   "Ask for an email address and save a valid answer to the lead.",
                   "tpl-dm-keyword",
                   "dm_keyword",
                   {{"words", "email"}},
                   Goal::qualify,
                   "Choose your keyword and review the question.",
                   "Ask \u2192 Check email \u2192 Confirm",
                   {{"ask",
                     {{"text", "What's the best email to reach you, {{first_name}}?"},
                      {"capture", "email"},
                      {"timeoutMinutes", kAnswerMinutes}}},
                    {"condition", {{"field", "answered"}}},
                    {"message", {{"text", "Thanks \u2014 I've saved your email."}}},
                    {"stop", {}}}});
    out.push_back(
        {"new-lead-welcome",
         "Welcome their first DM",
         "Greet someone the first time they message you and invite them to share more.",
         "tpl-follow-to-dm",
         "first_dm",
         {},
         Goal::conversations,
         "Make the welcome sound like you.",
         "First DM \u2192 Welcome",
         {{"message", {{"text", "Hey {{first_name}} \u2014 thanks for reaching out. What can I help you with?"}}}}});
    out.push_back(
        {"story-mention-thanks",
         "Thank a story mention",
         "Send a simple thank-you when someone mentions you in their story.",
         "tpl-story-reply",
         "story_mention",
         {},
         Goal::conversations,
         "Make the thank-you your own.",
         "Story mention \u2192 Thank-you",
         {{"message", {{"text", "Thanks for the mention, {{first_name}} \u2014 I appreciate you sharing it!"}}}}});
    return out;
}

// The ids the gallery shows first, in this order.
constexpr std::array<std::string_view, 4> kLeadIds{"dm-high-intent", "story-reply-dm", "dm-keyword", "book-call-dm"};

std::string placeholder(std::size_t step) {
    return std::string(AutomationTemplates::kPlaceholderPrefix) + std::to_string(step);
}

// Writes the steps, links and exits of `nodes` into the new automation `id`;
// false at the first write the store refuses.
bool buildSteps(const AutomationStore& store, const std::string& id, const std::vector<AutomationNode>& nodes) {
    std::map<std::string, std::string> real;
    for (const auto& node : nodes) {
        AutomationMap config = node.config;
        config.erase("exits");
        const auto added = store.addNode(id, node.kind, config);
        if (!added) return false;
        real[node.id] = *added;
    }
    for (const auto& node : nodes) {
        const std::string& self = real.at(node.id);
        if (!node.nextId.empty() && !store.setNext(self, id, real.at(node.nextId))) return false;
        const auto exits = node.config.find("exits");
        if (exits == node.config.end()) continue;
        // Only the table this catalogue wrote is here; a text that does not
        // read as one leaves the step as it was added.
        const auto decoded = AutomationGraph::exits(node);
        if (decoded.empty()) continue;
        AutomationMap wired;
        for (const auto& [port, target] : decoded)
            if (const auto to = real.find(target); to != real.end()) wired[port] = to->second;
        AutomationMap config = node.config;
        config["exits"] = AutomationChoices::encode(wired);
        if (!store.setConfig(self, config)) return false;
    }
    return true;
}

}  // namespace

const std::array<Goal, 4>& AutomationTemplate::goals() {
    static constexpr std::array<Goal, 4> all{Goal::resources, Goal::calls, Goal::qualify, Goal::conversations};
    return all;
}

std::string_view AutomationTemplate::goalTitle(Goal goal) {
    switch (goal) {
        case Goal::resources:
            return "Share a resource";
        case Goal::calls:
            return "Book a call";
        case Goal::qualify:
            return "Learn about a lead";
        case Goal::conversations:
            return "Start a conversation";
    }
    return {};
}

std::optional<Goal> AutomationTemplate::goalNamed(std::string_view title) {
    for (Goal g : goals())
        if (goalTitle(g) == title) return g;
    return std::nullopt;
}

std::string_view AutomationTemplate::goalGlyph(Goal goal) {
    switch (goal) {
        case Goal::resources:
            return "link";
        case Goal::calls:
            return "calendar";
        case Goal::qualify:
            return "person.crop.rectangle";
        case Goal::conversations:
            return "bubble.left.and.bubble.right";
    }
    return {};
}

std::string_view AutomationTemplate::goalKind(Goal goal) {
    switch (goal) {
        case Goal::resources:
            return "payment";
        case Goal::calls:
            return "call_booked";
        case Goal::qualify:
        case Goal::conversations:
            return "replied";
    }
    return {};
}

const std::vector<AutomationTemplate>& AutomationTemplates::all() {
    // A function-local static: built once, safely, on first use.
    static const std::vector<AutomationTemplate> templates = catalogue();
    return templates;
}

std::vector<AutomationTemplate> AutomationTemplates::lead() {
    std::vector<AutomationTemplate> out;
    for (std::string_view id : kLeadIds) {
        const auto& list = all();
        const auto it = std::find_if(list.begin(), list.end(), [&](const auto& t) { return t.id == id; });
        if (it != list.end()) out.push_back(*it);
    }
    return out;
}

std::vector<AutomationTemplate> AutomationTemplates::rest() {
    std::vector<AutomationTemplate> out;
    for (const auto& t : all())
        if (std::find(kLeadIds.begin(), kLeadIds.end(), t.id) == kLeadIds.end()) out.push_back(t);
    return out;
}

std::vector<AutomationNode> AutomationTemplates::nodes(const AutomationTemplate& t) {
    const std::size_t n = t.steps.size();
    std::vector<AutomationNode> out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        AutomationNode node;
        node.id = placeholder(i);
        node.kind = t.steps[i].kind;
        node.config = t.steps[i].config;
        node.position = static_cast<std::int64_t>(i);
        node.nextId = i + 1 < n ? placeholder(i + 1) : std::string();
        if (node.kind == "ask" && !node.nextId.empty()) {
            AutomationMap exits{{"answer", node.nextId}, {"noanswer", placeholder(n - 1)}};
            for (const auto& choice : AutomationChoices::responses(node.config))
                exits[AutomationChoices::port(choice, node.config)] = node.nextId;
            node.config["exits"] = AutomationChoices::encode(exits);
        }
        out.push_back(std::move(node));
    }
    return out;
}

std::optional<std::string> AutomationTemplates::create(const AutomationTemplate& t, const AutomationStore& store) {
    if (t.steps.empty()) return std::nullopt;
    AutomationMap trigger = t.trigger;
    // A comment trigger with no post chosen listens on every post.
    if (t.triggerKind == "comment") {
        if (const auto media = trigger.find("media"); media != trigger.end() && media->second.empty())
            trigger.erase(media);
    }
    trigger["layout"] = "graph";
    trigger["goalKind"] = std::string(AutomationTemplate::goalKind(t.goal));

    const auto id = store.create(t.title, t.triggerKind, trigger);
    if (!id) return std::nullopt;
    if (!buildSteps(store, *id, nodes(t))) {
        // Half an automation is worse than none: take back what was made.
        store.remove(*id);
        return std::nullopt;
    }
    return id;
}

std::optional<std::string> AutomationTemplates::create(const AutomationTemplate& t) {
    return create(t, AutomationStore::shared());
}

}  // namespace tavik
