#pragma once
// Who holds one of a lead's two slots (setter or closer), as a compact chip
// or an inspector row, and the panel that gives the slot to a teammate,
// clears it, or starts an invitation. Every change goes through the roster's
// assignment write; the menu writes nothing itself. The control is enabled
// only for a user who may act on the lead.
//
// Until the team space brings its add-teammate form, "Invite teammate" opens
// a sheet that says inviting is not available here yet.
#include "core/team/team_member.h"
#include "core/util/subscription.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QDialog;
class QLabel;
class QLineEdit;
class QMessageBox;
class QScrollArea;
class QVBoxLayout;

namespace tavik {

class DelayScheduler;
class OSButton;
class TeamPickRow;
class TeamStore;

class TeamSlotMenu : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kSaveError =
        "The assignment could not be saved. Check that this teammate is active and try again.";
    static constexpr int kPanelWidth = 300;
    static constexpr int kSearchFrom = 7;

    TeamSlotMenu(TeamStore& team, std::string why, TeamSlot slot, std::string personId, std::string assignedId,
                 bool inspectorStyle, std::function<void()> changed, QWidget* parent = nullptr);
    ~TeamSlotMenu() override;

    // The delay before the invite sheet; tests give a manual one.
    void setDelayScheduler(DelayScheduler* scheduler) { delays_ = scheduler; }

    std::optional<TeamMember> assigned() const;
    std::vector<TeamMember> candidates() const;
    QString accessibleLabel() const;

    // Opens or closes the panel (clearing the search), as a click does.
    void toggle();
    // Saves a member into the slot, or clears it.
    void save(const std::optional<TeamMember>& member);
    void inviteTeammate();
    void dismissAlert();

    bool picking() const { return picking_; }
    bool adding() const { return adding_; }
    const std::optional<QString>& assignmentError() const { return assignmentError_; }

    // Parts, for tests and pictures.
    OSButton* control() const { return control_; }
    QWidget* panel() const { return panel_; }
    QLineEdit* searchField() const { return search_; }
    const std::vector<TeamPickRow*>& rows() const { return rows_; }
    QLabel* message() const { return message_; }
    OSButton* inviteButton() const { return invite_; }
    OSButton* unassignButton() const { return unassign_; }
    QScrollArea* list() const { return list_; }
    QDialog* addSheet() const { return sheet_; }

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* e) override;
    // A click outside closes the panel: it is no longer picking.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildPanel();
    void refreshPanel();
    void refreshRows();
    void setPicking(bool on);
    void openSheet();
    void paintControl(QPainter& p, const QRectF& rect);
    std::string meId() const;

    TeamStore& team_;
    std::string why_;
    TeamSlot slot_;
    std::string personId_;
    std::string assignedId_;
    bool inspectorStyle_;
    std::function<void()> changed_;

    bool picking_ = false;
    bool adding_ = false;
    // While the alert is up the panel stays open behind it.
    bool alerting_ = false;
    std::optional<QString> assignmentError_;
    DelayScheduler* delays_ = nullptr;
    std::unique_ptr<DelayScheduler> ownDelays_;

    OSButton* control_ = nullptr;
    QWidget* panel_ = nullptr;
    QLineEdit* search_ = nullptr;
    QScrollArea* list_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    std::vector<TeamPickRow*> rows_;
    QLabel* message_ = nullptr;
    QWidget* footer_ = nullptr;
    OSButton* invite_ = nullptr;
    OSButton* unassign_ = nullptr;
    QDialog* sheet_ = nullptr;
    QMessageBox* alert_ = nullptr;
    Subscription rosterChanged_;
};

}  // namespace tavik
