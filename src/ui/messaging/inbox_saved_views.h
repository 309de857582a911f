#pragma once
// The saved-views row of the inbox toolbar: a "Saved views" capsule that
// names the view the inbox matches and opens the panel of views (apply one,
// reset the inbox, save the inbox as it is, remove a saved one), and, for
// owners and managers, an "Unassigned" toggle with its count.
//
// The row observes the model itself and keeps only the list of views, read
// when it is first shown and again whenever the views or the roster change
// (the roster's first load names the member whose views these are).
#include "core/messaging/inbox_model.h"
#include "core/messaging/inbox_presets.h"
#include "core/util/main_thread.h"
#include "core/util/subscription.h"
#include "ui/design/os_button.h"
#include "ui/design/os_popover.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace tavik {

class InboxModelSignal;
class OSPillButton;

// The panel inside the popover: built each time the popover opens, so the
// name field and the notice start empty.
class InboxSavedViewsPanel : public QWidget {
    Q_OBJECT
public:
    // One listed view: the apply button and, for a saved view, its remove button.
    struct Row {
        InboxPreset view;
        OSButton* apply = nullptr;
        OSButton* remove = nullptr;  // null for a built-in view
        bool matches = false;
    };

    InboxSavedViewsPanel(InboxModel& model, InboxPresets& presets, std::vector<InboxPreset> views,
                         std::function<void()> close, QWidget* parent = nullptr);

    // A new list of views (the owner re-read them); the name and the notice stay.
    void setViews(std::vector<InboxPreset> views);
    // Follows the model (check marks, fills).
    void refresh();
    // Saves the inbox as it is under the typed name; Return does this
    // whatever the pill's state.
    void save();

    const std::vector<Row>& rows() const { return rows_; }
    OSButton* resetButton() const { return reset_; }
    QLineEdit* nameField() const { return name_; }
    OSPillButton* savePill() const { return pill_; }
    // The notice's text; empty while none is shown.
    QString notice() const;

    static constexpr int kWidth = 314;
    static constexpr int kListMax = 265;

private:
    void buildRows();
    void refreshPill();

    InboxModel& model_;
    InboxPresets& presets_;
    std::vector<InboxPreset> views_;
    std::function<void()> close_;
    std::vector<Row> rows_;
    OSButton* reset_;
    QScrollArea* scroll_;
    QWidget* list_;
    QVBoxLayout* listColumn_;
    QLineEdit* name_;
    OSPillButton* pill_;
    QLabel* notice_;
};

class InboxSavedViews : public QWidget {
    Q_OBJECT
public:
    // On the program's own views store.
    explicit InboxSavedViews(InboxModel& model, QWidget* parent = nullptr);
    InboxSavedViews(InboxModel& model, InboxPresets& presets, QWidget* parent = nullptr);

    // The button's title: the first matching view's name, or "Saved views".
    QString title() const;
    OSButton* viewsButton() const { return viewsButton_; }
    OSButton* unassignedButton() const { return unassigned_; }
    // The views offered, as last read; empty until first shown.
    const std::vector<InboxPreset>& views() const { return views_; }
    bool loaded() const { return loaded_; }

    // Opens the panel below the button (what a click on it does).
    void open();
    // The open popover and its panel, or null.
    OSPopover* popover() const { return popover_; }
    InboxSavedViewsPanel* panel() const { return panel_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void reload();
    void refresh();
    void close();

    InboxModel& model_;
    InboxPresets& presets_;
    std::vector<InboxPreset> views_;
    bool loaded_ = false;
    QString title_;
    OSButton* viewsButton_;
    OSButton* unassigned_;
    QPointer<OSPopover> popover_;
    QPointer<InboxSavedViewsPanel> panel_;
    InboxModelSignal* modelSignal_;
    Subscription presetsWatch_;
    Subscription rosterWatch_;
    PostGuard guard_;
};

}  // namespace tavik
