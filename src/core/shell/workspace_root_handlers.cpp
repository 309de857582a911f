#include "core/shell/workspace_root_handlers.h"

#include "core/account/account.h"
#include "core/account/onboard_window.h"
#include "core/account/onboarding.h"
#include "core/health/health_log.h"
#include "core/shell/shell_model.h"
#include "core/team/actor.h"
#include "core/util/workspace_notifications.h"

#include <algorithm>
#include <cstdlib>

namespace tavik {

namespace {

const std::string* rootPayload(const NotificationCenter::UserInfo& info, const char* key = workspace::kObjectKey) {
    auto it = info.find(key);
    return it == info.end() ? nullptr : &it->second;
}

// A time in seconds as posted ("1700000000" or "1700000000.5"); none when
// the text is not a number.
std::optional<double> rootSeconds(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

WorkspaceRootHandlers::WorkspaceRootHandlers(ShellModel& shell, WorkspaceInbox& inbox, WorkspaceRootServices services,
                                             NotificationCenter& center)
    : shell_(shell), inbox_(inbox), services_(std::move(services)) {
    observers_.push_back(center.addObserver(workspace::automationsLiveCard, [this](const auto& info) {
        if (const std::string* id = rootPayload(info)) {
            liveCardId_ = *id;
        } else if (services_.liveAutomationIds) {
            const auto ids = services_.liveAutomationIds();
            liveCardId_ = ids.empty() ? std::nullopt : std::optional<std::string>(ids.front());
        } else {
            gap("automation store");
            liveCardId_.reset();
        }
        changed_.notify();
    }));
    observers_.push_back(center.addObserver(workspace::automationsImported, [this](const auto& info) {
        const std::string* result = rootPayload(info);
        importReport_ = result ? std::optional<std::string>(*result) : std::nullopt;
        if (importReport_) gap("screenshot import report");
        changed_.notify();
    }));
    observers_.push_back(center.addObserver(workspace::inboxOpenThread, [this](const auto& info) {
        const std::string* key = rootPayload(info);
        if (!key || key->empty()) return;
        shell_.osSection.set("inbox");
        inbox_.clearFilter();
        inbox_.reload(true);
        inbox_.selectedId = *key;
        if (const std::string* tab = rootPayload(info, "tab"); tab && !tab->empty()) inbox_.panelTab = *tab;
        inbox_.willChange.notify();
    }));
    observers_.push_back(center.addObserver(workspace::calendarOpenDay, [this](const auto& info) {
        const std::string* text = rootPayload(info);
        const auto seconds = text ? rootSeconds(*text) : std::nullopt;
        if (seconds && *seconds > 0) {
            inbox_.calendarJump = *seconds;
            inbox_.willChange.notify();
        }
        shell_.osSection.set("calendar");
    }));
    observers_.push_back(
        center.addObserver("tavik.ask.open", [this](const auto&) { shell_.setAskOpen(true, __FILE__, __LINE__); }));
}

void WorkspaceRootHandlers::gap(const std::string& what) const {
    HealthLog::shared().note("workspace", what + " is not available in this build yet", false);
}

std::optional<std::string> WorkspaceRootHandlers::liveCard() const {
    if (!liveCardId_) return std::nullopt;
    if (!services_.liveAutomationIds) return std::nullopt;
    const auto ids = services_.liveAutomationIds();
    if (std::find(ids.begin(), ids.end(), *liveCardId_) == ids.end()) return std::nullopt;
    return liveCardId_;
}

void WorkspaceRootHandlers::dismissLiveCard() {
    liveCardId_.reset();
    changed_.notify();
}

void WorkspaceRootHandlers::closeImportReport() {
    importReport_.reset();
    changed_.notify();
}

void WorkspaceRootHandlers::setAskingConnect(bool asking) {
    if (askingConnect_ == asking) return;
    askingConnect_ = asking;
    changed_.notify();
}

void WorkspaceRootHandlers::started(const std::string& identity, const std::string& role) {
    if (!organisationStarted_) {
        organisationStarted_ = true;
        if (services_.refreshOrganisation)
            services_.refreshOrganisation();
        else
            gap("organisation refresh");
    }
    const std::string paymentsKey = identity + "|" + role;
    if (paymentsKey != paymentsKey_) {
        paymentsKey_ = paymentsKey;
        if (services_.loadPayments)
            services_.loadPayments(paymentsKey);
        else
            gap("payments store");
    }
    if (identity != chatsKey_ || chatsKey_.empty()) {
        chatsKey_ = identity;
        if (services_.runTeamChatSessions)
            services_.runTeamChatSessions(identity);
        else
            gap("team chat sessions");
    }
    if (connectPromptWanted()) setAskingConnect(true);
}

bool WorkspaceRootHandlers::connectPromptWanted() const {
    // Without the Instagram connection there is nothing to offer; the saved
    // session is not even read then.
    if (!services_.shouldAskConnect) {
        gap("Instagram connect card");
        return false;
    }
    if (!Actor::isOwner()) return false;
    const auto session = Account::load();
    if (!session || Onboarding::needed(session)) return false;
    if (OnboardWindow::shared().showing.get()) return false;
    return services_.shouldAskConnect();
}

void WorkspaceRootHandlers::prepareChats(std::function<void()> done) {
    if (services_.prepareChats) {
        services_.prepareChats(std::move(done));
        return;
    }
    gap("team chat preparation");
    if (done) done();
}

}  // namespace tavik
