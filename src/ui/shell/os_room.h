#pragma once
// The root of the main window's workspace: one room shell (the rail and the
// rounded panel) whose content is the stack of worlds. Each world's view is
// built once, the first time its key is shown, and then kept: a world that
// was left is parked (hidden, out of hit testing and accessibility, at its
// last active size, its gate closed) and comes back instantly.
//
// The rules live in WorldRouting and WorkspaceRootHandlers; this widget draws
// what they say. A world's view comes from the builder registered for its
// key; a key without one shows an honest empty room naming the world.
#include "core/shell/room_section.h"
#include "core/shell/workspace_root_handlers.h"
#include "core/shell/world_routing.h"
#include "core/util/observed.h"
#include "core/util/subscription.h"

#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace tavik {

class DelayScheduler;
class InboxStartupClock;
class InboxStartupReveal;
class InstagramConnectCard;
class InstagramLink;
class InstagramReconnectNotice;
class MacAIUsageNotice;
class OSResidentLayout;
class RoomShell;
class ShellModel;

class OSRoom : public QWidget {
public:
    // What a world's view is built with.
    struct WorldContext {
        OSRoom& room;
        OSWorld world;
        // The world's gate: views of a parked world listen to it, never to
        // the inbox directly.
        std::shared_ptr<RoomGate> gate;
    };
    using WorldBuilder = std::function<QWidget*(const WorldContext&)>;

    struct Options {
        // True while the start-up reveal keeps the inbox in front. With a
        // reveal clock and no answer of its own, the clock answers.
        std::function<bool()> holdsInbox;
        // The start-up reveal's clock: the room shell is then wrapped in the
        // reveal, which waits for the team chats' preparation. None: no reveal.
        InboxStartupClock* revealClock = nullptr;
        // The launch veil: while it is up over another section the workspace
        // is not launch-ready. None: never veiled.
        const Observed<bool>* veilVisible = nullptr;
        WorkspaceRootServices services;
        // The signed-in member for the rail; none leaves the row empty.
        std::function<std::optional<RoomAccount>()> account;
        // The AI usage notice behind the workspace; tests leave it out.
        bool usageNotice = true;
        // The workspace's Instagram link: the inbox row's number, the owner's
        // connect prompt, the connect card while `askingConnect` stands and
        // the reconnect notice. None: none of them.
        InstagramLink* instagram = nullptr;
    };

    OSRoom(ShellModel& model, DelayScheduler& scheduler, Options options, QWidget* parent = nullptr);
    ~OSRoom() override;

    // The views later rooms plug in, by world; replaces the empty room.
    static void setWorldBuilder(OSWorld world, WorldBuilder builder);
    // The empty room a world shows until its view exists.
    static QWidget* emptyRoom(OSWorld world, QWidget* parent = nullptr);

    // The widget the start-up reveal wraps.
    RoomShell* roomShell() const { return shell_; }
    InboxStartupReveal* reveal() const { return reveal_; }
    QWidget* workspace() const { return workspace_; }
    WorldRouting& routing() { return *routing_; }
    WorkspaceRootHandlers& handlers() { return *handlers_; }
    WorkspaceInbox& inbox() { return inbox_; }
    // The slot of a built world (its view is the slot's content); null
    // while the world is not built.
    OSResidentLayout* slot(OSWorld world) const;
    MacAIUsageNotice* usageNotice() const { return usageNotice_; }
    InstagramConnectCard* connectCard() const { return connectCard_; }
    InstagramReconnectNotice* reconnectNotice() const { return reconnectNotice_; }

    // Sets the account row again (the signed-in member may have changed).
    void refreshAccount();

protected:
    void showEvent(QShowEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildSlot(OSWorld world);
    // Applies visibility, hit testing, stacking, gates and environment.
    void apply();
    void applyRail();
    void applyInstagram();
    void promptConnect();

    ShellModel& model_;
    Options options_;
    WorkspaceInbox inbox_;
    std::unique_ptr<WorldRouting> routing_;
    std::unique_ptr<WorkspaceRootHandlers> handlers_;
    RoomShell* shell_ = nullptr;
    InboxStartupReveal* reveal_ = nullptr;
    QWidget* workspace_ = nullptr;
    MacAIUsageNotice* usageNotice_ = nullptr;
    InstagramConnectCard* connectCard_ = nullptr;
    InstagramReconnectNotice* reconnectNotice_ = nullptr;
    DelayScheduler& scheduler_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
    std::map<OSWorld::Value, OSResidentLayout*> slots_;
    std::vector<QWidget*> stacking_;
    bool started_ = false;
    std::vector<Subscription> watches_;
};

}  // namespace tavik
