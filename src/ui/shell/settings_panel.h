#pragma once
// The settings panel: the sections the signed-in person is offered down the
// side, and the chosen section's page beside them. Pages that are not built
// yet say so. While the owner's "Lead assignments" section is offered the
// panel holds the one assignment editor its page edits, and asks it to load
// each time the panel opens.
#include "core/shell/settings_section.h"
#include "core/util/subscription.h"

#include <QFrame>

#include <memory>
#include <vector>

class QListWidget;
class QStackedWidget;

namespace tavik {

class AssignmentEditor;
class ShellModel;

class SettingsPanel : public QFrame {
public:
    explicit SettingsPanel(ShellModel& model, QWidget* parent = nullptr);
    ~SettingsPanel() override;

    QListWidget* sections() const { return list_; }
    // The page shown now.
    QWidget* page() const;
    // Lists the sections offered now (the person's role may have changed).
    void refreshSections();
    // The editor of the "Lead assignments" page; null while it is not offered.
    AssignmentEditor* assignments() const { return assignments_.get(); }

private:
    void showSection(SettingsSection section);

    ShellModel& model_;
    QListWidget* list_;
    QStackedWidget* pages_;
    std::vector<SettingsSection> offered_;
    Subscription sectionWatch_;
    std::unique_ptr<AssignmentEditor> assignments_;
};

}  // namespace tavik
