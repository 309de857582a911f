#include "core/leads/tag_rules.h"

#include "core/leads/private_leads.h"
#include "core/util/locked.h"

#include <algorithm>
#include <set>
#include <utility>

namespace tavik {
namespace {

Locked<TagRules::Hooks>& installedTagRuleHooks() {
    static Locked<TagRules::Hooks> hooks;
    return hooks;
}

bool tagRuleHooksComplete(const TagRules::Hooks& hooks) { return hooks.createRule && hooks.spokenSince && hooks.sweep; }

}  // namespace

void TagRules::install(Hooks hooks) { installedTagRuleHooks().set(std::move(hooks)); }

bool TagRules::available() { return tagRuleHooksComplete(installedTagRuleHooks().get()); }

std::string TagRules::unavailableReason() {
    return "Rule tags need the assistant\u2019s tag reader, which this version does not have yet.";
}

std::optional<TagRecord> TagRules::create(const std::string& label, const std::string& rule,
                                          std::function<void()> swept, const LeadEnv& env) {
    const Hooks hooks = installedTagRuleHooks().get();
    if (!tagRuleHooksComplete(hooks)) return std::nullopt;
    std::optional<TagRecord> tag = hooks.createRule(label, rule);
    if (!tag) return std::nullopt;
    std::vector<std::string> people = hooks.spokenSince(0, kSweepLimit);
    // The assistant never reads a private lead, so a rule never reaches one:
    // the people who spoke include hidden and archived conversations.
    const std::set<std::string> hidden = PrivateLeads::personIds(env);
    std::erase_if(people, [&](const std::string& person) { return hidden.contains(person); });
    hooks.sweep(
        *tag, std::move(people), swept ? std::move(swept) : [] {});
    return tag;
}

}  // namespace tavik
