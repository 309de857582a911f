#pragma once
// The inbox filter panel: applies, saves and removes inbox views, picks the
// grouping, switches the quick conditions, picks stages, an assignee and
// tags, switches new-message alerts and opens the conversations hidden from
// the inbox. It keeps no filter of its own: every control reads and writes
// the live inbox model, and every number is the model's facets. What it
// keeps (open popovers, a name being typed, the alerts switch while
// permission is asked) starts afresh each time it opens.
#include "core/messaging/inbox_filter_panel_model.h"
#include "core/messaging/inbox_model.h"
#include "core/util/main_thread.h"
#include "core/util/subscription.h"
#include "ui/design/os_popover.h"
#include "ui/messaging/filter_row.h"

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace tavik {

class FlowChips;
class GroupChip;
class InboxModelSignal;
class InboxPresets;
class OSButton;
class PresetChip;
class TeamStore;
class ToggleSwitch;

class InboxFilterPanel : public QWidget {
    Q_OBJECT
public:
    struct Env {
        TeamStore& team;
        InboxPresets& presets;
        // Builds the list of conversations hidden from the inbox around the
        // action that rebuilds the inbox; empty: the program's own list.
        std::function<QWidget*(std::function<void()> reload)> hiddenList;
        static Env standard();
    };

    InboxFilterPanel(InboxModel& model, Env env, QWidget* parent = nullptr);
    explicit InboxFilterPanel(InboxModel& model, QWidget* parent = nullptr);

    // Opens a new panel below `anchor` and keeps the model's panel flag set
    // while it is open.
    static OSPopover* popUp(InboxModel& model, QWidget* anchor);

    static constexpr int kWidth = 268;
    static constexpr int kScrollMax = 380;
    static constexpr int kHiddenWidth = 380;

    // The parts, for the program's own tests.
    QLabel* countLine() const { return countLine_; }
    OSButton* clearButton() const { return clear_; }
    OSButton* saveViewButton() const { return saveView_; }
    std::vector<PresetChip*> presetChips() const;
    const std::vector<GroupChip*>& groupChips() const { return groupChips_; }
    const std::vector<FilterRow*>& quickRows() const { return quickRows_; }
    const std::vector<FilterRow*>& stageRows() const { return stageRows_; }
    const std::vector<FilterRow*>& assigneeRows() const { return assigneeRows_; }
    const std::vector<FilterRow*>& tagRows() const { return tagRows_; }
    QWidget* assigneeSection() const { return assigneeSection_; }
    QWidget* tagSection() const { return tagSection_; }
    ToggleSwitch* alertsSwitch() const { return alertsSwitch_; }
    QLabel* alertNote() const { return alertNote_; }
    OSButton* hiddenDoor() const { return hiddenDoor_; }
    // Open popovers, or null.
    OSPopover* namingPopover() const { return naming_; }
    QLineEdit* namingField() const { return nameField_; }
    OSPopover* hiddenPopover() const { return hidden_; }

    // "Save this view": opens the naming popover with an empty name.
    void openNaming();
    // Saves the typed name as a view of the inbox as it is, then closes.
    void commitName();
    // Opens the conversations hidden from the inbox.
    void openHidden();
    // The alerts switch turned by the user.
    void switchAlerts(bool on);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void section(const QString& title, QVBoxLayout* into);
    void buildViews(QVBoxLayout* column);
    void buildArrange(QVBoxLayout* column);
    QWidget* buildAlerts();
    OSButton* buildHiddenDoor();
    void reloadPresets();
    void refresh();
    void refreshViews();
    void syncRows(std::vector<FilterRow*>& rows, QVBoxLayout* into, const std::vector<FilterRowSpec>& specs,
                  FilterRow::Shape shape, const std::function<void(const std::string&)>& tap);
    void writeFilter(InboxFilter filter);
    void showAlertNote();

    InboxModel& model_;
    Env env_;
    std::vector<InboxPreset> presets_;
    std::vector<std::string> shownViews_;  // the chips' ids, then the chosen one
    bool alertsOn_;
    std::optional<std::string> alertNoteText_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();  // answers that arrive after the panel closed are dropped

    QScrollArea* scroll_ = nullptr;
    QWidget* sections_ = nullptr;
    QLabel* countLine_;
    OSButton* clear_;
    QWidget* viewsColumn_ = nullptr;
    FlowChips* presetFlow_ = nullptr;
    OSButton* saveView_ = nullptr;
    std::vector<GroupChip*> groupChips_;
    std::vector<FilterRow*> quickRows_;
    std::vector<FilterRow*> stageRows_;
    std::vector<FilterRow*> assigneeRows_;
    std::vector<FilterRow*> tagRows_;
    QWidget* assigneeSection_ = nullptr;
    QVBoxLayout* assigneeColumn_ = nullptr;
    QWidget* tagSection_ = nullptr;
    QVBoxLayout* tagColumn_ = nullptr;
    QVBoxLayout* quickColumn_ = nullptr;
    QVBoxLayout* stageColumn_ = nullptr;
    ToggleSwitch* alertsSwitch_ = nullptr;
    QLabel* alertNote_ = nullptr;
    OSButton* hiddenDoor_ = nullptr;
    QPointer<OSPopover> naming_;
    QPointer<QLineEdit> nameField_;
    QPointer<OSPopover> hidden_;

    InboxModelSignal* modelSignal_;
    Subscription tagsWatch_;
    Subscription teamWatch_;
    Subscription presetsWatch_;
    Subscription rosterNotice_;
    PostGuard guard_;
};

}  // namespace tavik
