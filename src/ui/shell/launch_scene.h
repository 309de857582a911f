#pragma once
// What the window shows while a workspace loads: on the inbox, the skeleton
// of the inbox; otherwise a light panel with the brand mark in its centre,
// full bleed, or framed by the rail's launch copy as an inset rounded card on
// the charcoal surface when the workspace follows. Always drawn light. The
// scene never decides when loading is over: its host removes it.
#include "core/shell/launch_scene_plan.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>

namespace tavik {

class WorkspaceLoadingMark;

// The two views the scene borrows from the workspace. The program installs
// them at start-up; a part left out is drawn as an honest stand-in (the rail
// copy as an empty charcoal column, the skeleton as the framed panel).
struct LaunchSceneParts {
    std::function<QWidget*(bool animate, bool fullScreen, QWidget* parent)> skeleton;
    std::function<QWidget*(const QString& selection, bool fullScreen, QWidget* parent)> sidebar;
};

class TavikLaunchScene : public QWidget {
public:
    static constexpr QColor kSurface{242, 242, 247};
    static constexpr double kStandInRailWidth = 224;  // the rail's expanded width

    static void installParts(LaunchSceneParts parts);
    static const LaunchSceneParts& parts();

    explicit TavikLaunchScene(QWidget* parent = nullptr);
    // `markImage` overrides the program's dark brand mark (tests draw the
    // scene without one); by default it is the mark loaded once per process.
    explicit TavikLaunchScene(LaunchSceneInputs inputs, QWidget* parent = nullptr,
                              std::optional<std::optional<QImage>> markImage = std::nullopt);

    void setReady(bool ready);
    void setAnimate(bool animate);
    void setShowIndicator(bool show);
    void setShowsWorkspace(bool shows);
    void setFullScreen(bool fullScreen);
    void setSelection(const QString& selection);
    void setInputs(const LaunchSceneInputs& inputs);

    const LaunchSceneInputs& inputs() const { return inputs_; }
    bool showsIndicator() const { return inputs_.showIndicator; }
    // What is drawn now (reduce motion is read each time the inputs change
    // and when the scene is shown).
    const LaunchScenePlan& plan() const { return plan_; }
    QRectF panelRect() const;
    QWidget* skeleton() const { return skeleton_; }
    QWidget* sidebar() const { return sidebar_; }
    WorkspaceLoadingMark* mark() const { return mark_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void changeInputs(const std::function<void(LaunchSceneInputs&)>& change);
    void apply();
    void placeChildren();

    LaunchSceneInputs inputs_;
    LaunchScenePlan plan_;
    std::optional<QImage> markImage_;
    QWidget* skeleton_ = nullptr;
    QWidget* sidebar_ = nullptr;
    WorkspaceLoadingMark* mark_ = nullptr;
    // What the borrowed views were built with; a change builds them again.
    std::optional<std::pair<bool, bool>> skeletonBuiltWith_;
    std::optional<std::pair<std::string, bool>> sidebarBuiltWith_;
};

}  // namespace tavik
