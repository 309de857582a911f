#pragma once
// The "Invite to help" panel of one lead: the teammates who may be asked to
// read the lead and guide its owner in the team chat, each with an Invite or
// Remove button, over `LeadHelpModel`. It loads the list when made (and
// again when `show` names another lead); the buttons wait for the first list
// and for any request under way; a failure shows its text and "Try again".
//
// Main thread only.
#include "core/leads/lead_help_model.h"
#include "core/team/team_member.h"
#include "core/util/subscription.h"

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class QProgressBar;

namespace tavik {

class OSButton;
class TeamStore;

struct LeadHelpPanelEnv {
    LeadHelpModel::Env model;
    // The roster offered; null: the shared one.
    TeamStore* team = nullptr;
};

class LeadHelpPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "Invite to help";
    static constexpr const char* kExplain =
        "Get another perspective without handing off the lead. Your teammate can read the conversation and guide "
        "you in the private Team chat. Only assigned teammates and the owner can reply to the lead.";
    static constexpr const char* kNobody = "Invite a teammate to your organization first.";
    static constexpr const char* kTryAgain = "Try again";

    using Env = LeadHelpPanelEnv;

    explicit LeadHelpPanel(std::string personId, Env env = {}, QWidget* parent = nullptr);
    ~LeadHelpPanel() override;

    // Another lead: a fresh model that loads its list.
    void setLead(const std::string& personId);
    LeadHelpModel& model() { return *model_; }

    // What the panel shows now (tests).
    QString errorText() const;
    bool busyShown() const;
    bool nobodyShown() const;
    bool tryAgainShown() const;
    // The member rows in order: the member id and the button's text and state.
    struct RowState {
        std::string memberId;
        QString subtitle;
        QString button;
        bool enabled = false;
        bool operator==(const RowState&) const = default;
    };
    std::vector<RowState> rows() const;
    // Presses the button of the member's row, or "Try again".
    void press(const std::string& memberId);
    void pressTryAgain();

private:
    void rebuild();

    Env env_;
    std::unique_ptr<LeadHelpModel> model_;
    Subscription modelWatch_;
    Subscription teamWatch_;
    QVBoxLayout* list_ = nullptr;
    QProgressBar* busy_ = nullptr;
    QLabel* error_ = nullptr;
    QLabel* nobody_ = nullptr;
    OSButton* tryAgain_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    struct Row {
        std::string memberId;
        QLabel* subtitle = nullptr;
        OSButton* button = nullptr;
    };
    std::vector<Row> rows_;
};

}  // namespace tavik
