#pragma once
// The inbox world: a header line over three white cards side by side, the
// conversation list, the open conversation and the lead's context panel.
//
// Up to six recent conversations stay built, each with its own panel; only
// the selected one shows, so switching back to one of them only flips which
// is visible. Parked conversations keep their size and last row; parked
// panels hold closed gates and do not redraw on inbox changes. The stack
// and its rules live in `ConversationStack`; this widget mounts what it says.
#include "core/shell/conversation_stack.h"
#include "core/shell/room_gate.h"
#include "core/util/subscription.h"
#include "ui/messaging/thread_list.h"

#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace tavik {

class AnimatedValue;
class Clock;
class DelayScheduler;
class InboxModel;
class MemoryValve;
class OSButton;
class OSContextPanel;
class OSConversation;
class OSResidentLayout;
class Preferences;
class ScrollActivity;
class TavikDB;
class TextBlock;

// The world's title line with the lead-details switch.
class InboxWorkspaceHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr double kHeight = 34;

    InboxWorkspaceHeader(bool showLeadDetails, std::function<void()> toggleDetails, QWidget* parent = nullptr);
    void setShowLeadDetails(bool shown);
    OSButton* toggle() const { return toggle_; }
    // "Hide lead details" while the panel shows, else "Show lead details".
    QString toggleText() const;

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    bool shown_;
    TextBlock* title_;
    OSButton* toggle_;
};

class InboxWorld : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kShowLeadDetailsKey = "tavik.inbox.showLeadDetails";
    static constexpr double kSpacing = 10;
    static constexpr double kGutter = 16;
    static constexpr double kCardRadius = 24;
    static constexpr double kConversationMinWidth = 220;

    struct Env {
        // The inbox model's will-change notice, which the lead gates relay.
        Subscribers<>* inboxChanges = nullptr;
        DelayScheduler* scheduler = nullptr;  // null: Qt's own timers
        ScrollActivity* activity = nullptr;   // null: the process's
        const Clock* clock = nullptr;         // null: the system's
        MemoryValve* valve = nullptr;         // null: the process's
        Preferences* preferences = nullptr;   // null: the program's own
        TavikDB* db = nullptr;                // null: the shared store
        ThreadList::Env list;
        // Whether the inbox is the world on screen, asked again on each
        // notice of `activeChanges`; none: only `setActive` changes it.
        std::function<bool()> active;
        Subscribers<>* activeChanges = nullptr;
    };

    InboxWorld(InboxModel& model, std::shared_ptr<RoomGate> gate, bool active, Env env, QWidget* parent = nullptr);
    ~InboxWorld() override;

    // Whether the inbox is the world on screen.
    void setActive(bool active);
    bool active() const { return active_; }

    // Flips the lead panel column (animated) and remembers the choice.
    void toggleDetails();
    bool showLeadDetails() const { return showLeadDetails_; }

    InboxWorldLayout layout() const { return InboxWorldLayout::of(width()); }
    ConversationStack& stack() { return *stack_; }
    LeadGates& panelGates() { return panelGates_; }
    InboxWorkspaceHeader* header() const { return header_; }
    ThreadList* list() const { return list_; }
    QWidget* listCard() const;
    QWidget* conversationCard() const;
    // The panel column: framed to the panel's width while details show, 0 when hidden.
    QWidget* panelColumn() const { return panelFrame_; }
    // The mounted views by conversation key; null when not mounted.
    OSConversation* conversation(const std::string& key) const;
    OSContextPanel* panel(const std::string& key) const;
    // The views shown while nothing is selected; null until first needed.
    OSConversation* emptyConversation() const { return emptyConversation_; }
    OSContextPanel* emptyPanel() const { return emptyPanel_; }
    // Keys of the mounted views, and the one shown.
    std::vector<std::string> mountedKeys() const;
    std::optional<std::string> shownKey() const;

protected:
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    class Card;
    struct Mounted {
        OSResidentLayout* conversation = nullptr;
        OSResidentLayout* panel = nullptr;
    };

    std::optional<std::string> selected() const;
    void selectionChanged();
    void syncGates();
    // Mounts and unmounts to match the stack and shows only the selection.
    void apply();
    void refreshSelectedRows();
    void prepareLeadChat();
    void place();

    InboxModel& model_;
    std::shared_ptr<RoomGate> gate_;
    bool active_;
    Env env_;
    std::unique_ptr<DelayScheduler> ownScheduler_;
    DelayScheduler* scheduler_;
    Subscribers<> quiet_;
    std::unique_ptr<ConversationStack> stack_;
    LeadGates panelGates_;
    bool showLeadDetails_ = true;
    bool appeared_ = false;

    InboxWorkspaceHeader* header_ = nullptr;
    Card* listCard_ = nullptr;
    Card* conversationCard_ = nullptr;
    QWidget* panelFrame_ = nullptr;
    Card* panelCard_ = nullptr;
    ThreadList* list_ = nullptr;
    AnimatedValue* details_ = nullptr;
    std::map<std::string, Mounted> mounted_;
    OSConversation* emptyConversation_ = nullptr;
    OSContextPanel* emptyPanel_ = nullptr;
    OSResidentLayout* emptyConversationHolder_ = nullptr;
    OSResidentLayout* emptyPanelHolder_ = nullptr;
    std::optional<std::string> shown_;
    std::string chatKey_;
    bool rowsQueued_ = false;
    std::vector<Subscription> watches_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tavik
