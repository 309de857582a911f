#pragma once
// A look-alike of the workspace rail for the launch scene, so the window
// already looks like the workspace while it starts: the worlds the signed-in
// person is offered, then "Ask Tavik", at the width the user last chose, with
// no update badge and no account row. It takes no clicks.
#include "ui/shell/launch_scene.h"

#include <QWidget>

namespace tavik {

class WorkspaceRail;

class WorkspaceLaunchSidebar : public QWidget {
public:
    WorkspaceLaunchSidebar(const QString& selection, bool fullScreen, QWidget* parent = nullptr);
    WorkspaceRail* rail() const { return rail_; }

    // The launch scene's sidebar part, built from this copy.
    static decltype(LaunchSceneParts::sidebar) part();

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    WorkspaceRail* rail_;
};

}  // namespace tavik
