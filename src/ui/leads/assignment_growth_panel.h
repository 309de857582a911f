#pragma once
// "Grow with performance": the weekly review of the current slot's plan (off,
// suggestions, or adjustments within limits), its two limits, the evidence
// the last snapshot carries for the slot and the server's suggested change,
// which "Use this suggestion" copies into the draft shares. The panel keeps
// no state and sends nothing: everything goes through the editor's plan.
// Main thread only.
#include "core/util/subscription.h"

#include <QString>
#include <QWidget>

#include <vector>

class QComboBox;
class QLabel;
class QSpinBox;
class QVBoxLayout;

namespace tavik {

class AssignmentButton;
class AssignmentEditor;
class AssignmentGroup;

class AssignmentGrowthPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kNoSuggestion = "No change suggested yet. Shares stay as you set them.";

    explicit AssignmentGrowthPanel(AssignmentEditor& editor, QWidget* parent = nullptr);

    // One evidence row as shown: name, counts and status.
    struct EvidenceLine {
        QString name;
        QString counts;
        QString status;
    };
    std::vector<EvidenceLine> evidence() const;
    // The suggestion sentence, or the no-suggestion sentence.
    QString suggestionText() const;
    void useSuggestion();
    void setGrowthMode(const std::string& mode);

    void refresh();

    QComboBox* reviewPicker() const { return review_; }
    QLabel* percentNote() const { return percentNote_; }
    QWidget* reviewBlock() const { return block_; }
    QSpinBox* sampleStepper() const { return sample_; }
    QSpinBox* stepStepper() const { return step_; }
    AssignmentButton* useButton() const { return use_; }

private:
    AssignmentEditor& editor_;
    AssignmentGroup* group_ = nullptr;
    QComboBox* review_ = nullptr;
    QLabel* percentNote_ = nullptr;
    QWidget* block_ = nullptr;
    QSpinBox* sample_ = nullptr;
    QSpinBox* step_ = nullptr;
    QLabel* explain_ = nullptr;
    QVBoxLayout* evidenceRows_ = nullptr;
    QLabel* suggestion_ = nullptr;
    AssignmentButton* use_ = nullptr;
    Subscription watch_;
};

}  // namespace tavik
