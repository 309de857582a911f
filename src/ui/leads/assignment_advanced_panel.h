#pragma once
// "When the usual split doesn't fit": the current slot's fallback, its source
// and keyword exceptions (checked top to bottom, at most 20, each sending
// matching leads to one member), and a preview that asks the gateway, through
// the editor, where a sample opening message would go under the draft. The
// panel keeps no state of its own. Main thread only.
#include "core/util/subscription.h"

#include <QString>
#include <QWidget>

#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tavik {

class AssignmentButton;
class AssignmentDisclosure;
class AssignmentEditor;

class AssignmentAdvancedPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMostExceptions = 20;

    explicit AssignmentAdvancedPanel(AssignmentEditor& editor, QWidget* parent = nullptr);

    // Actions, as the controls run them.
    void setFallback(const std::string& fallback);
    void addException();
    void removeException(const std::string& id);
    void runPreview();
    // Hands the typed keywords and sample text to the editor.
    void commit();

    void refresh();

    // One exception row's controls.
    struct Row {
        std::string id;
        QWidget* widget = nullptr;
        QComboBox* source = nullptr;
        QLineEdit* keyword = nullptr;
        QComboBox* target = nullptr;
        AssignmentButton* remove = nullptr;
    };
    const std::vector<Row>& rows() const { return rows_; }
    QComboBox* fallbackPicker() const { return fallback_; }
    AssignmentDisclosure* exceptionsGroup() const { return exceptions_; }
    AssignmentDisclosure* previewGroup() const { return previewGroup_; }
    QPushButton* addButton() const { return add_; }
    QComboBox* previewSource() const { return previewSource_; }
    QLineEdit* previewText() const { return opening_; }
    QPushButton* previewButton() const { return previewButton_; }
    QLabel* previewExplanation() const { return previewExplain_; }
    QLabel* previewLine() const { return previewLine_; }

private:
    void rebuildRows();
    void fillTargets(Row& row);
    void editRule(const std::string& id, const std::function<void(struct AssignmentException&)>& change);

    AssignmentEditor& editor_;
    QComboBox* fallback_ = nullptr;
    AssignmentDisclosure* exceptions_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    std::vector<Row> rows_;
    QPushButton* add_ = nullptr;
    AssignmentDisclosure* previewGroup_ = nullptr;
    QLabel* previewExplain_ = nullptr;
    QComboBox* previewSource_ = nullptr;
    QLineEdit* opening_ = nullptr;
    QPushButton* previewButton_ = nullptr;
    QLabel* previewLine_ = nullptr;
    Subscription watch_;
};

}  // namespace tavik
