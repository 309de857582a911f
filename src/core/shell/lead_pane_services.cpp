#include "core/shell/lead_pane_services.h"

#include "core/health/health_log.h"
#include "core/util/locked.h"

#include <set>

namespace tavik {
namespace {

Locked<LeadPaneServices>& leadPaneServices() {
    static Locked<LeadPaneServices> services;
    return services;
}

// Once per missing piece and process: the calls run on every redraw.
void noteLeadPaneGap(const std::string& what) {
    static Locked<std::set<std::string>> noted;
    const bool first = noted.mutate([&](std::set<std::string>& seen) { return seen.insert(what).second; });
    if (first) HealthLog::shared().note("workspace", what + " is not available in this build yet", false);
}

}  // namespace

void LeadPaneServices::install(LeadPaneServices services) { leadPaneServices().set(std::move(services)); }

LeadPaneServices LeadPaneServices::installed() { return leadPaneServices().get(); }

void LeadPaneServices::resetForTesting() { leadPaneServices().set({}); }

bool LeadPaneServices::canAsk() { return bool(installed().pendingDraft); }

bool LeadPaneServices::ask(const std::string& prompt) {
    if (auto draft = installed().pendingDraft) {
        draft(prompt);
        return true;
    }
    noteLeadPaneGap("Handing a question to the assistant");
    return false;
}

std::int64_t LeadPaneServices::unreadIn(const std::string& member, const std::string& channel) {
    if (auto unread = installed().unread) return unread(member, channel);
    noteLeadPaneGap("Team channel unread counts");
    return 0;
}

std::int64_t LeadPaneServices::mentionsFor(const std::string& member) {
    if (auto count = installed().unreadMentionsEverywhere) return count(member);
    noteLeadPaneGap("Team mention counts");
    return 0;
}

std::string LeadPaneServices::identity() {
    if (auto identity = installed().teamWorkIdentity) return identity();
    return {};
}

void LeadPaneServices::markChannelRead(const std::string& channel, const std::string& member) {
    if (auto mark = installed().markRead) return mark(channel, member);
    noteLeadPaneGap("Team read marks");
}

void LeadPaneServices::prepare(const std::string& channel, std::function<void()> done) {
    if (!done) done = [] {};
    if (auto prepare = installed().prepareChat) return prepare(channel, std::move(done));
    noteLeadPaneGap("Lead team chats");
    done();
}

}  // namespace tavik
