#pragma once
// The "Lead assignments" page of the settings: the owner edits who receives
// each new lead (the setter slot) and each confirmed booking (the closer
// slot) and saves the policy to the gateway. Everything shown lives in the
// editor the settings hold while open; the page keeps only whether the
// weekly-automatic confirmation is up.
//
// - AssignmentFlowHeader: the fixed banner that explains the two slots;
// - AssignmentAllocationBoard: the distribution and one member row per
//   teammate of the selected slot;
// - LeadAssignmentSettings: the page: loading or failure, or the header,
//   slot tabs, board, growth and advanced panels, message lines and the save
//   bar. While a save or preview runs every control is inert; every field is
//   handed to the editor before a save is asked for, since the reply
//   replaces the draft.
//
// Main thread only.
#include "core/util/subscription.h"

#include <QString>
#include <QWidget>

#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QMessageBox;
class QPushButton;
class QVBoxLayout;

namespace tavik {

class AssignmentAdvancedPanel;
class AssignmentButton;
class AssignmentEditor;
class AssignmentGroup;
class AssignmentGrowthPanel;
class AssignmentMemberRow;
class OSPillButton;
class TeamStore;

class AssignmentFlowHeader : public QWidget {
    Q_OBJECT
public:
    explicit AssignmentFlowHeader(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* e) override;
};

class AssignmentAllocationBoard : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kPercentFoot =
        "Shares total 100%. Actual distribution can vary when someone is paused or at capacity. A 0% share receives "
        "no automatic assignments.";
    static constexpr const char* kOtherFoot =
        "Only participating teammates with a share above 0% receive assignments. Switch to percentages to change "
        "participation.";

    AssignmentAllocationBoard(AssignmentEditor& editor, TeamStore* team, QWidget* parent = nullptr);

    void setMode(const std::string& mode);
    void balance();
    // Hands every typed share to the editor.
    void commit();
    void refresh();

    QString title() const;
    QComboBox* distribution() const { return distribution_; }
    AssignmentButton* balanceButton() const { return balance_; }
    QWidget* emptyState() const { return empty_; }
    QLabel* footnote() const { return foot_; }
    const std::vector<AssignmentMemberRow*>& rows() const { return rows_; }

private:
    AssignmentEditor& editor_;
    TeamStore* team_;
    AssignmentGroup* group_ = nullptr;
    QComboBox* distribution_ = nullptr;
    AssignmentButton* balance_ = nullptr;
    QWidget* empty_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    std::vector<AssignmentMemberRow*> rows_;
    QLabel* foot_ = nullptr;
    Subscription watch_;
};

class LeadAssignmentSettings : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kLoading = "Loading assignment settings\u2026";
    static constexpr const char* kConfirmTitle = "Let Tavik adjust shares weekly?";
    static constexpr const char* kConfirmMessage =
        "Tavik will review mature results before the next new assignment each week. Changes stay within your limits "
        "and never move existing leads. You can switch back to suggestions at any time.";

    // `team` gives the member rows their pictures; none without it.
    explicit LeadAssignmentSettings(AssignmentEditor& editor, TeamStore* team = nullptr, QWidget* parent = nullptr);
    ~LeadAssignmentSettings() override;

    enum class State { loading, failed, loaded };
    State state() const;

    // Actions, as the controls run them.
    void chooseSlot(const std::string& slot);
    void pressSave();
    void confirmAutomatic();  // "Enable and save"
    void cancelAutomatic();   // "Cancel"
    void discard();
    void tryAgain();
    // Hands every field being typed in to the editor.
    void commitFields();

    bool confirming() const;
    QMessageBox* confirmation() const { return confirm_; }

    void refresh();

    // Parts, for tests and pictures.
    QWidget* content() const { return loaded_; }
    QLabel* loadingLabel() const { return loading_; }
    QLabel* failureText() const { return failureText_; }
    QPushButton* tryAgainButton() const { return tryAgain_; }
    AssignmentButton* tab(const std::string& slot) const;
    QLabel* unsavedLabel() const { return unsaved_; }
    AssignmentAllocationBoard* board() const { return board_; }
    AssignmentGrowthPanel* growth() const { return growth_; }
    AssignmentAdvancedPanel* advanced() const { return advanced_; }
    QLabel* errorLine() const { return error_; }
    QWidget* noticeLine() const { return notice_; }
    QLabel* noticeText() const { return noticeText_; }
    AssignmentButton* discardButton() const { return discard_; }
    // The save button shown now ("Save assignments" or "Saving…").
    OSPillButton* saveButton() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool needsConfirmation() const;
    void startSave();

    AssignmentEditor& editor_;
    TeamStore* team_;
    QVBoxLayout* column_ = nullptr;
    QLabel* loading_ = nullptr;
    QWidget* failed_ = nullptr;
    QLabel* failureText_ = nullptr;
    QPushButton* tryAgain_ = nullptr;
    QWidget* loaded_ = nullptr;
    AssignmentButton* setterTab_ = nullptr;
    AssignmentButton* closerTab_ = nullptr;
    QLabel* unsaved_ = nullptr;
    AssignmentAllocationBoard* board_ = nullptr;
    AssignmentGrowthPanel* growth_ = nullptr;
    AssignmentAdvancedPanel* advanced_ = nullptr;
    QLabel* error_ = nullptr;
    QWidget* notice_ = nullptr;
    QLabel* noticeText_ = nullptr;
    AssignmentButton* discard_ = nullptr;
    OSPillButton* save_ = nullptr;
    OSPillButton* saving_ = nullptr;
    QMessageBox* confirm_ = nullptr;
    Subscription watch_;
};

}  // namespace tavik
