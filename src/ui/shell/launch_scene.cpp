#include "ui/shell/launch_scene.h"

#include "core/platform/system_log.h"
#include "ui/design/charcoal_surface.h"
#include "ui/design/design_environment.h"
#include "ui/design/mark_art.h"
#include "ui/design/motion.h"
#include "ui/shell/workspace_loading_mark.h"

#include <QPainter>
#include <QPainterPath>

#include <mutex>

namespace tavik {

namespace {

LaunchSceneParts& installedLaunchSceneParts() {
    static LaunchSceneParts parts;
    return parts;
}

// Where the rail's launch copy will stand until the program has one: the
// column the rail takes, empty on the charcoal surface.
QWidget* makeLaunchRailStandIn(QWidget* parent) {
    auto* column = new QWidget(parent);
    column->setObjectName(QStringLiteral("tavik.launch.railPending"));
    column->setFixedWidth(int(TavikLaunchScene::kStandInRailWidth));
    return column;
}

void noteMissingLaunchSkeleton() {
    static std::once_flag once;
    std::call_once(once, [] {
        systemLog("tavik.native: no inbox launch skeleton yet; the launch scene draws the framed panel instead");
    });
}

}  // namespace

void TavikLaunchScene::installParts(LaunchSceneParts parts) { installedLaunchSceneParts() = std::move(parts); }

const LaunchSceneParts& TavikLaunchScene::parts() { return installedLaunchSceneParts(); }

TavikLaunchScene::TavikLaunchScene(QWidget* parent) : TavikLaunchScene(LaunchSceneInputs{}, parent) {}

TavikLaunchScene::TavikLaunchScene(LaunchSceneInputs inputs, QWidget* parent,
                                   std::optional<std::optional<QImage>> markImage)
    : QWidget(parent), inputs_(std::move(inputs)) {
    markImage_ = markImage ? *markImage : MarkArt::shared().markDark();
    if (markImage_ && markImage_->isNull()) markImage_.reset();
    setObjectName(QStringLiteral("tavik.launch.scene"));
    setAccessibleName(QStringLiteral("Tavik"));
    // The scene is drawn light whatever the system's look.
    DesignEnvironment::setAppearance(this, Appearance::aqua);
    apply();
}

void TavikLaunchScene::changeInputs(const std::function<void(LaunchSceneInputs&)>& change) {
    LaunchSceneInputs in = inputs_;
    change(in);
    setInputs(in);
}

void TavikLaunchScene::setReady(bool ready) {
    changeInputs([&](LaunchSceneInputs& in) { in.ready = ready; });
}
void TavikLaunchScene::setAnimate(bool animate) {
    changeInputs([&](LaunchSceneInputs& in) { in.animate = animate; });
}
void TavikLaunchScene::setShowIndicator(bool show) {
    changeInputs([&](LaunchSceneInputs& in) { in.showIndicator = show; });
}
void TavikLaunchScene::setShowsWorkspace(bool shows) {
    changeInputs([&](LaunchSceneInputs& in) { in.showsWorkspace = shows; });
}
void TavikLaunchScene::setFullScreen(bool fullScreen) {
    changeInputs([&](LaunchSceneInputs& in) { in.fullScreen = fullScreen; });
}
void TavikLaunchScene::setSelection(const QString& selection) {
    changeInputs([&](LaunchSceneInputs& in) { in.selection = selection.toStdString(); });
}

void TavikLaunchScene::setInputs(const LaunchSceneInputs& inputs) {
    if (inputs == inputs_) return;
    inputs_ = inputs;
    apply();
}

void TavikLaunchScene::showEvent(QShowEvent*) { apply(); }

void TavikLaunchScene::apply() {
    const LaunchSceneParts& parts = TavikLaunchScene::parts();
    if (inputs_.showsWorkspace && inputs_.selection == "inbox" && !parts.skeleton) noteMissingLaunchSkeleton();
    plan_ = LaunchScenePlan::of(inputs_, OSMotion::reduce(), markImage_.has_value(), bool(parts.skeleton));
    setAccessibleDescription(QString::fromStdString(plan_.accessibilityValue));

    const bool skeleton = plan_.form == LaunchScenePlan::Form::skeleton;
    const std::pair<bool, bool> skeletonKey{plan_.skeletonMotion, inputs_.fullScreen};
    if (skeleton_ && (!skeleton || skeletonBuiltWith_ != skeletonKey)) {
        delete skeleton_;
        skeleton_ = nullptr;
    }
    if (skeleton && !skeleton_) {
        skeleton_ = parts.skeleton(plan_.skeletonMotion, inputs_.fullScreen, this);
        skeletonBuiltWith_ = skeletonKey;
        if (skeleton_) skeleton_->show();
    }

    const std::pair<std::string, bool> sidebarKey{inputs_.selection, inputs_.fullScreen};
    if (sidebar_ && (!plan_.sidebar || sidebarBuiltWith_ != sidebarKey)) {
        delete sidebar_;
        sidebar_ = nullptr;
    }
    if (plan_.sidebar && !sidebar_) {
        sidebar_ = parts.sidebar ? parts.sidebar(QString::fromStdString(inputs_.selection), inputs_.fullScreen, this)
                                 : makeLaunchRailStandIn(this);
        sidebarBuiltWith_ = sidebarKey;
        if (sidebar_) {
            // A picture of the rail: it takes no clicks.
            sidebar_->setAttribute(Qt::WA_TransparentForMouseEvents);
            sidebar_->show();
        }
    }

    if (plan_.mark == LaunchScenePlan::Mark::none) {
        delete mark_;
        mark_ = nullptr;
    } else {
        if (!mark_) {
            mark_ = new WorkspaceLoadingMark(markImage_, this);
            mark_->show();
        }
        mark_->setSweeping(plan_.band);
    }
    placeChildren();
    update();
}

QRectF TavikLaunchScene::panelRect() const {
    if (plan_.form != LaunchScenePlan::Form::panel) return {};
    const double leading = sidebar_ ? sidebar_->width() : 0;
    const double inset = plan_.panelInset;
    return QRectF(leading, inset, width() - leading - inset, height() - 2 * inset);
}

void TavikLaunchScene::placeChildren() {
    if (skeleton_) skeleton_->setGeometry(rect());
    if (sidebar_) {
        // A rail with a fixed width keeps it; otherwise it asks for its own.
        const int w = sidebar_->minimumWidth() == sidebar_->maximumWidth() ? sidebar_->minimumWidth()
                                                                           : sidebar_->sizeHint().width();
        sidebar_->setGeometry(0, 0, std::max(0, w), height());
    }
    if (mark_) {
        const QSize size = mark_->sizeHint();
        const QPointF centre = panelRect().center();
        mark_->setGeometry(int(std::round(centre.x() - size.width() / 2.0)),
                           int(std::round(centre.y() - size.height() / 2.0)), size.width(), size.height());
    }
}

void TavikLaunchScene::resizeEvent(QResizeEvent*) { placeChildren(); }

void TavikLaunchScene::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    CharcoalSurface::paint(p, rect(), true);
    if (plan_.form != LaunchScenePlan::Form::panel) return;
    const QRectF panel = panelRect();
    if (panel.width() <= 0 || panel.height() <= 0) return;
    if (plan_.panelRadius <= 0) {
        p.fillRect(panel, kSurface);
        return;
    }
    QPainterPath card;
    card.addRoundedRect(panel, plan_.panelRadius, plan_.panelRadius);
    p.fillPath(card, kSurface);
}

}  // namespace tavik
