#pragma once
// What the workspace root does for the workspace as a whole rather than for
// one world: it listens for the rooms' requests to show an automation's live
// card or an import report, to open a conversation or to open the calendar at
// a day, and it runs the start-up work that belongs to no single world.
//
// Several of the pieces these requests reach are not in the program yet (the
// inbox model, the automation store, the payments store, the team chat
// sessions, the Instagram connection). They are reached through
// `WorkspaceRootServices`; a piece that is missing says so in the health log
// instead of pretending the work was done. Main thread only.
#include "core/team/os_world.h"
#include "core/util/notification_center.h"
#include "core/util/subscription.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavik {

class ShellModel;

// The part of the inbox model the root steers. Until the inbox model exists,
// this record keeps what was asked of it, so the request is not lost and the
// inbox world can take it up.
struct WorkspaceInbox {
    // The inbox model's will-change notice, which the world gates listen to.
    Subscribers<> willChange;
    std::string selectedId;
    std::string panelTab;
    double calendarJump = 0;
    OSWorld world = OSWorld::inbox;
    int filterClears = 0;
    int reloads = 0;

    void clearFilter() { ++filterClears; }
    void reload(bool /*reuseSnapshot*/) { ++reloads; }
};

// The neighbours the root's cards and start-up work call on. An empty member
// is a piece the program does not have yet: calling it notes the gap.
struct WorkspaceRootServices {
    // Automations that can show a live card, newest first, archived ones left out.
    std::function<std::vector<std::string>()> liveAutomationIds;
    std::function<void()> refreshOrganisation;
    // Keyed by the access identity and role: a new key loads again.
    std::function<void(const std::string& key)> loadPayments;
    std::function<void(const std::string& identity)> runTeamChatSessions;
    // Waits (bounded) for the team chats to be ready before the reveal lifts.
    std::function<void(std::function<void()> done)> prepareChats;
    // The owner's offer to connect Instagram; answers whether to ask now.
    std::function<bool()> shouldAskConnect;
};

class WorkspaceRootHandlers {
public:
    WorkspaceRootHandlers(ShellModel& shell, WorkspaceInbox& inbox, WorkspaceRootServices services,
                          NotificationCenter& center = NotificationCenter::defaultCenter());
    WorkspaceRootHandlers(const WorkspaceRootHandlers&) = delete;
    WorkspaceRootHandlers& operator=(const WorkspaceRootHandlers&) = delete;

    // The automation whose live card is up, once it still exists.
    std::optional<std::string> liveCard() const;
    void dismissLiveCard();
    // The import report on display (the result as the importer sent it).
    const std::optional<std::string>& importReport() const { return importReport_; }
    void closeImportReport();
    bool askingConnect() const { return askingConnect_; }
    void setAskingConnect(bool asking);

    // The root came on screen: the start-up work, each piece once per key.
    void started(const std::string& identity, const std::string& role);
    // The connect prompt's checks, before and after the pause it waits.
    bool connectPromptWanted() const;
    // Hands the reveal the chat preparation.
    void prepareChats(std::function<void()> done);

    // A card or overlay changed.
    Subscribers<>& changed() { return changed_; }

private:
    void gap(const std::string& what) const;

    ShellModel& shell_;
    WorkspaceInbox& inbox_;
    WorkspaceRootServices services_;
    std::optional<std::string> liveCardId_;
    std::optional<std::string> importReport_;
    bool askingConnect_ = false;
    std::string paymentsKey_, chatsKey_;
    bool organisationStarted_ = false;
    Subscribers<> changed_;
    std::vector<Subscription> observers_;
};

}  // namespace tavik
