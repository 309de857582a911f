#pragma once
// The right card of the inbox world: one lead's story under a dark header
// (avatar, name, handle, reply window, stage and tags), a strip of four tabs
// and the selected tab's body. The panel observes its lead's room gate, not
// the inbox model, so a parked panel does no work.
//
// Tab bodies built once stay alive behind the visible one (hidden, taking no
// clicks, their room parked) and are rebuilt only when their key changes;
// the rest are prebuilt while the user is idle (`PanelTabs`).
#include "core/messaging/thread_row_model.h"
#include "core/shell/panel_tab.h"
#include "core/util/subscription.h"

#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace tavik {

class AddHandleLine;
class DelayScheduler;
class HeadArrival;
class InboxModel;
class OSTabs;
class PanelTabs;
class PanelWindowLine;
class Placeholder;
class RoomGate;
class ScrollActivity;
class TagStrip;
class TabSlot;

class OSContextPanel : public QWidget {
    Q_OBJECT
public:
    struct Env {
        DelayScheduler* scheduler = nullptr;  // null: Qt's own timers
        ScrollActivity* activity = nullptr;   // null: the process's
    };

    OSContextPanel(ThreadRowRef thread, InboxModel& model, std::shared_ptr<RoomGate> gate, Env env,
                   QWidget* parent = nullptr);
    ~OSContextPanel() override;

    // A row equal, field by field, to the shown one changes nothing.
    void setThread(ThreadRowRef thread);
    const ThreadRowRef& thread() const { return thread_; }
    InboxModel& model() const { return model_; }
    const std::shared_ptr<RoomGate>& gate() const { return gate_; }

    // The pieces, for the world and for tests; null while not shown.
    const PanelTabs& tabs() const { return *tabs_; }
    Placeholder* placeholder() const { return placeholder_; }
    HeadArrival* head() const { return head_; }
    OSTabs* tabStrip() const { return strip_; }
    TagStrip* tagStrip() const { return tagStrip_; }
    AddHandleLine* addHandleLine() const { return addHandle_; }
    PanelWindowLine* windowLine() const { return windowLine_; }
    // The host's child of a tab in `tabStack`, and the body in it.
    QWidget* tabChild(PanelTab tab) const;
    QWidget* tabBody(PanelTab tab) const;
    // The name the head shows.
    QString shownName() const;
    // How many times the panel has drawn itself again.
    int redraws() const { return redraws_; }

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void redrawLater();
    void redraw();
    void redrawOnce();
    void buildHead();
    void refreshHead();
    void syncHost();
    void pickTab(PanelTab tab);
    void pickStage(const std::string& stage);
    std::int64_t teamUnread() const;

    ThreadRowRef thread_;
    InboxModel& model_;
    std::shared_ptr<RoomGate> gate_;
    Env env_;

    std::unique_ptr<DelayScheduler> ownScheduler_;
    std::unique_ptr<PanelTabs> tabs_;
    std::optional<PanelTab> lastTab_;
    std::optional<std::string> lastLead_;
    bool hostAppeared_ = false;

    QWidget* empty_ = nullptr;
    Placeholder* placeholder_ = nullptr;
    QWidget* header_ = nullptr;
    HeadArrival* head_ = nullptr;
    OSTabs* strip_ = nullptr;
    QWidget* host_ = nullptr;
    std::map<PanelTab, TabSlot*> slots_;

    // The head as last built, and its pieces.
    std::optional<ThreadRowModel> headRow_;
    TagStrip* tagStrip_ = nullptr;
    AddHandleLine* addHandle_ = nullptr;
    PanelWindowLine* windowLine_ = nullptr;

    Subscription gateWatch_;
    bool redrawQueued_ = false;
    bool redrawing_ = false;
    bool redrawAgain_ = false;
    int redraws_ = 0;
};

}  // namespace tavik
