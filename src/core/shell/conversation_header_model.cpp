#include "core/shell/conversation_header_model.h"

#include "core/messaging/follow_up.h"
#include "core/messaging/inbox_model.h"
#include "core/messaging/lead_services.h"
#include "core/messaging/thread_query.h"
#include "core/shell/lead_pane_services.h"
#include "core/store/tavik_db.h"
#include "core/team/actor.h"
#include "core/util/clock.h"
#include "core/util/notification_center.h"

namespace tavik {

ConversationHeaderModel::ConversationHeaderModel(InboxModel& model, Env env) : model_(model), env_(std::move(env)) {}

TavikDB& ConversationHeaderModel::db() const { return env_.db ? *env_.db : TavikDB::shared(); }

const Clock& ConversationHeaderModel::clock() const { return env_.clock ? *env_.clock : Clock::system(); }

std::string ConversationHeaderModel::role() const { return env_.role ? env_.role() : Actor::role(); }

std::string ConversationHeaderModel::me() const { return env_.me ? env_.me() : Actor::me(); }

bool ConversationHeaderModel::mayReply(const ThreadRowModel& row) const { return LeadServices::mayReply(row.id); }

std::vector<HeaderGlyphSpec> ConversationHeaderModel::glyphs(const ThreadRowModel& row) const {
    using A = HeaderGlyphSpec::Action;
    std::vector<HeaderGlyphSpec> out;
    const bool following = row.followUpAt.has_value() || row.automaticFollowUp.has_value();
    out.push_back({A::followUp, following ? "bell.badge.fill" : "bell", following, true, "Follow up",
                   "Choose when to follow up with this lead."});
    // Without an editor to open the glyph says so by dimming, rather than
    // looking usable and doing nothing.
    const bool handOff = mayReply(row) && env_.handOffAvailable && env_.handOffAvailable();
    out.push_back(
        {A::handOff, "arrow.left.arrow.right", false, handOff, "Hand off lead", "Assign this lead to a teammate."});
    if (role() == "owner") {
        out.push_back({A::privacy, row.isPrivate ? "eye.slash.fill" : "eye.slash", row.isPrivate, true,
                       row.isPrivate ? "Unhide lead" : "Hide lead",
                       row.isPrivate ? "Make this conversation visible to your team and Tavik again."
                                     : "Keep this conversation private from your team and Tavik."});
    }
    out.push_back(
        {A::more, "ellipsis", false, true, "More actions", "Ask Tavik about this lead or archive the conversation."});
    return out;
}

HeaderMenu ConversationHeaderModel::followUpMenu(const ThreadRowModel& row) const {
    using A = HeaderMenu::Action;
    HeaderMenu menu{row, {}};
    if (!mayReply(row)) return menu;
    if (row.automaticFollowUp)
        menu.items.push_back({"Dismiss Tavik\u2019s follow-up", "bell.slash", true, A::dismissAutomatic});
    if (row.followUpAt) menu.items.push_back({"Clear follow-up", "bell.slash", true, A::clearFollowUp});
    for (const auto& preset : FollowUp::presets(clock().now(), env_.zone))
        menu.items.push_back({preset.label, "clock", true, A::followUpAt, preset.at});
    return menu;
}

HeaderMenu ConversationHeaderModel::moreMenu(const ThreadRowModel& row) const {
    using A = HeaderMenu::Action;
    HeaderMenu menu{row, {}};
    if (row.triage) menu.items.push_back({"Explain inbox sorting", "info.circle", true, A::explain});
    if (!row.isPrivate && !row.archived)
        menu.items.push_back({"Ask Tavik about this lead", "circle.hexagonpath", LeadPaneServices::canAsk(), A::ask});
    if (role() == "owner") {
        menu.items.push_back({row.archived ? "Move back to inbox" : "Archive conversation",
                              row.archived ? "tray.and.arrow.up" : "archivebox", true, A::archive});
    }
    return menu;
}

ConversationHeaderModel::Outcome ConversationHeaderModel::choose(const HeaderMenu& menu, std::optional<int> index) {
    if (!index || *index < 0 || std::size_t(*index) >= menu.items.size()) return Outcome::nothing;
    const HeaderMenu::Item& item = menu.items[std::size_t(*index)];
    if (!item.enabled) return Outcome::nothing;
    const ThreadRowModel& row = menu.row;
    Outcome outcome = Outcome::done;
    switch (item.action) {
        case HeaderMenu::Action::dismissAutomatic:
            if (row.automaticFollowUp) FollowUp::dismiss(db(), row.id, *row.automaticFollowUp, clock());
            break;
        case HeaderMenu::Action::clearFollowUp:
            FollowUp::set(db(), row.threadId, std::nullopt, "", me(), clock());
            break;
        case HeaderMenu::Action::followUpAt:
            FollowUp::set(db(), row.threadId, item.at, "", me(), clock());
            break;
        case HeaderMenu::Action::explain:
            outcome = Outcome::openAssessment;
            break;
        case HeaderMenu::Action::ask:
            // The prompt waits in the assistant's input before its room is
            // asked to show, so the room opens with it in place.
            LeadPaneServices::ask(askPrompt(row.displayName, row.handle));
            NotificationCenter::defaultCenter().post(kAskOpened);
            break;
        case HeaderMenu::Action::archive:
            if (mayReply(row)) ThreadQuery::setArchived(db(), clock(), role(), row.threadId, !row.archived);
            break;
    }
    model_.reload(false);
    return outcome;
}

std::string ConversationHeaderModel::askPrompt(const std::string& displayName, const std::string& handle) {
    std::string part;
    if (!handle.empty()) {
        const auto first = handle.find_first_not_of('@');
        const std::string bare =
            first == std::string::npos ? std::string() : handle.substr(first, handle.find_last_not_of('@') - first + 1);
        part = " (@" + bare + ")";
    }
    return "Help me understand " + displayName + part +
           ". Use their current conversation, team notes and recorded activity. What needs my attention?";
}

}  // namespace tavik
