#include "ui/shell/workspace_launch_sidebar.h"

#include "core/shell/rail_metrics.h"
#include "core/team/os_world.h"
#include "ui/shell/workspace_rail.h"

namespace tavik {

WorkspaceLaunchSidebar::WorkspaceLaunchSidebar(const QString& selection, bool fullScreen, QWidget* parent)
    : QWidget(parent) {
    WorkspaceRail::Inputs in;
    in.tabs = railLaunchSections(OSWorld::forActor());
    in.selection = selection.toStdString();
    in.fullScreen = fullScreen;
    in.launchPreview = true;
    rail_ = new WorkspaceRail(std::move(in), this);
    setFixedWidth(rail_->width());
    // Not a control: clicks pass to whatever lies below, and nothing here
    // takes the keyboard focus or speaks to assistive technology.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QString());
}

void WorkspaceLaunchSidebar::resizeEvent(QResizeEvent*) { rail_->setGeometry(0, 0, rail_->width(), height()); }

decltype(LaunchSceneParts::sidebar) WorkspaceLaunchSidebar::part() {
    return [](const QString& selection, bool fullScreen, QWidget* parent) -> QWidget* {
        return new WorkspaceLaunchSidebar(selection, fullScreen, parent);
    };
}

}  // namespace tavik
