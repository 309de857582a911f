#pragma once
// The slim bar shown with the conversation list while conversations are
// marked: how many, and four controls that act on all of them at once: move
// to a stage, add a tag, make a teammate their setter (or clear it), and end
// the marking. Every action goes to the live inbox model; the marks stay
// after an action, so the bar stays too.
#include "core/messaging/inbox_model.h"
#include "core/util/main_thread.h"
#include "core/util/subscription.h"
#include "ui/design/os_popover.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QMenu;
class QScrollArea;
class QVBoxLayout;

namespace tavik {

class InboxModelSignal;
class OSButton;
class TeamStore;

// The tag list the bar's Tag control opens: a search field over the
// catalogue. A row applies its tag's label; Return applies the typed text,
// trimmed, even when it is only part of a label.
class BulkTagPicker : public QWidget {
    Q_OBJECT
public:
    explicit BulkTagPicker(std::function<void(const std::string&)> apply, QWidget* parent = nullptr);

    static constexpr int kWidth = 240;
    static constexpr int kListMax = 160;

    QLineEdit* field() const { return field_; }
    // The labels listed, in order.
    QStringList listed() const;
    // Clicks the row of that label.
    bool pick(const QString& label);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void refresh();
    void submit();

    std::function<void(const std::string&)> apply_;
    QLineEdit* field_;
    QWidget* rule_;
    QScrollArea* scroll_;
    QWidget* list_;
    QVBoxLayout* rows_;
    Subscription tagsWatch_;
    PostGuard guard_;
};

class InboxBulkBar : public QWidget {
    Q_OBJECT
public:
    explicit InboxBulkBar(InboxModel& model, QWidget* parent = nullptr);
    InboxBulkBar(InboxModel& model, TeamStore& team, QWidget* parent = nullptr);

    QLabel* countText() const { return count_; }
    OSButton* stageButton() const { return stage_; }
    OSButton* tagButton() const { return tag_; }
    OSButton* setterButton() const { return setter_; }
    OSButton* doneButton() const { return done_; }

    // The menus as the buttons show them (the caller owns them).
    QMenu* buildStageMenu();
    QMenu* buildSetterMenu();
    // Opens the tag picker above the Tag control.
    void openTagPicker();
    OSPopover* tagPopover() const { return tagging_; }
    BulkTagPicker* tagPicker() const;

protected:
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    OSButton* barButton(const QString& title, const QString& symbol);
    void popMenu(QMenu* menu, QWidget* under);
    void refresh();

    InboxModel& model_;
    TeamStore& team_;
    QLabel* count_;
    OSButton* stage_;
    OSButton* tag_;
    OSButton* setter_;
    OSButton* done_;
    QPointer<OSPopover> tagging_;
    InboxModelSignal* modelSignal_;
};

}  // namespace tavik
