#pragma once
// The settings panel: the sections the signed-in person is offered down the
// side, and the chosen section's page beside them. Pages that are not built
// yet say so.
#include "core/shell/settings_section.h"
#include "core/util/subscription.h"

#include <QFrame>

#include <vector>

class QListWidget;
class QStackedWidget;

namespace tavik {

class ShellModel;

class SettingsPanel : public QFrame {
public:
    explicit SettingsPanel(ShellModel& model, QWidget* parent = nullptr);

    QListWidget* sections() const { return list_; }
    // The page shown now.
    QWidget* page() const;
    // Lists the sections offered now (the person's role may have changed).
    void refreshSections();

private:
    void showSection(SettingsSection section);

    ShellModel& model_;
    QListWidget* list_;
    QStackedWidget* pages_;
    std::vector<SettingsSection> offered_;
    Subscription sectionWatch_;
};

}  // namespace tavik
