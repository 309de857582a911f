#pragma once
// One teammate's card on the allocation board: who they are, how many open
// leads they hold in the slot, whether they take part, and, with the
// distribution "Set percentages", their share (slider and number field) and
// its lock. Every distribution offers pausing and the workload and growth
// limits. The row keeps only whether its limits are open: every change goes
// through the editor's plan, and a share change rebalances the others.
// Main thread only.
#include "core/leads/assignment_editor.h"
#include "core/leads/assignment_policy.h"
#include "core/leads/assignment_shares.h"
#include "core/util/subscription.h"
#include "ui/leads/assignment_pieces.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QSlider;
class QSpinBox;

namespace tavik {

class AssignmentEditor;
class Avatar;
class TeamStore;

class AssignmentMemberRow : public RoundedSurface {
    Q_OBJECT
public:
    // `team` gives the teammate's picture; none without it.
    AssignmentMemberRow(AssignmentEditor& editor, std::string memberId, TeamStore* team = nullptr,
                        QWidget* parent = nullptr);

    const std::string& memberId() const { return memberId_; }
    // The member as the current plan holds it; none once it left the plan.
    std::optional<AssignmentMember> member() const;

    // Derived values.
    QString name() const;
    QString roleLabel() const;
    long long openLeads() const;
    QString countLine() const;
    QString shareLine() const;    // empty in "percent", where the share editor shows
    QString explanation() const;  // the sentence under it
    QString participation() const;
    QString participationGlyph() const;

    bool expanded() const { return expanded_; }
    void setExpanded(bool on);

    // Actions, as the controls run them.
    void togglePaused();
    void toggleLocked();
    void moveShare(int share);
    // Hands the number typed in the share field to the plan, if any is pending.
    void commit();

    // Reads everything afresh from the editor.
    void refresh();

    // Parts, for tests and pictures.
    AssignmentButton* participationButton() const { return participation_; }
    AssignmentButton* limitsButton() const { return limits_; }
    AssignmentButton* lockButton() const { return lock_; }
    QSlider* slider() const { return slider_; }
    QLineEdit* shareField() const { return field_; }
    QSpinBox* capacityStepper() const { return capacity_; }
    QSpinBox* minStepper() const { return min_; }
    QSpinBox* maxStepper() const { return max_; }
    QLabel* shareText() const { return shareLine_; }
    QLabel* explanationText() const { return explanation_; }
    QWidget* limitsSection() const { return limitsSection_; }

private:
    void edit(const std::function<void(AssignmentMember&)>& change);
    std::optional<AssignmentPerson> person() const;

    AssignmentEditor& editor_;
    std::string memberId_;
    TeamStore* team_;
    bool expanded_ = false;

    Avatar* avatar_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* count_ = nullptr;
    AssignmentButton* participation_ = nullptr;
    AssignmentButton* limits_ = nullptr;
    QWidget* shareEditor_ = nullptr;
    QSlider* slider_ = nullptr;
    QLineEdit* field_ = nullptr;
    AssignmentButton* lock_ = nullptr;
    QLabel* shareLine_ = nullptr;
    QLabel* explanation_ = nullptr;
    QWidget* limitsSection_ = nullptr;
    QSpinBox* capacity_ = nullptr;
    QSpinBox* min_ = nullptr;
    QSpinBox* max_ = nullptr;
    Subscription watch_;
};

}  // namespace tavik
