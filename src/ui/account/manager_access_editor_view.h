#pragma once
// The sheet in which the workspace owner picks what one manager may change:
// 520 x 610, window-modal over its host, drawn over a `ManagerAccessEditor`.
// It loads when shown, writes the switches into the model and closes itself
// once a save went through (or on "Done").
#include "core/account/manager_access_editor.h"

#include <QDialog>

#include <map>
#include <memory>

class QLabel;
class QScrollArea;

namespace tavik {

class PillButton;
class ToggleSwitch;
class BusyIndicator;

class ManagerAccessEditorView : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 520;
    static constexpr int kHeight = 610;

    explicit ManagerAccessEditorView(std::unique_ptr<ManagerAccessEditor> editor, QWidget* parent = nullptr);
    ~ManagerAccessEditorView() override;

    // Opens the sheet over `host` (deleted when it closes) and starts the load.
    static ManagerAccessEditorView* present(QWidget* host, std::string email, ManagerAccessEditor::Load load,
                                            ManagerAccessEditor::Save save);

    ManagerAccessEditor& editor() { return *editor_; }
    // "Done", Escape and the window's close button; ignored while saving.
    void reject() override;

    // Parts, for tests.
    PillButton* doneButton() const { return done_; }
    PillButton* saveButton() const { return save_; }
    ToggleSwitch* toggle(const std::string& key) const;
    QLabel* errorLabel() const { return error_; }
    BusyIndicator* progress() const { return progress_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void refresh();

    std::unique_ptr<ManagerAccessEditor> editor_;
    Subscription subscription_;
    PillButton* done_ = nullptr;
    PillButton* save_ = nullptr;
    QLabel* error_ = nullptr;
    BusyIndicator* progress_ = nullptr;
    std::map<std::string, ToggleSwitch*> toggles_;
};

}  // namespace tavik
