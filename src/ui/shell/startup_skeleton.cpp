#include "ui/shell/startup_skeleton.h"

#include "core/platform/preferences.h"
#include "core/shell/startup_skeleton_geometry.h"
#include "core/team/actor.h"
#include "core/team/os_world.h"
#include "ui/design/charcoal_surface.h"
#include "ui/design/design_environment.h"
#include "ui/design/motion.h"
#include "ui/design/os.h"
#include "ui/shell/startup_dither_layer.h"
#include "ui/shell/startup_skeleton_conversation.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
namespace tavik {

// ---- rail ----

InboxStartupNavigationSkeleton::InboxStartupNavigationSkeleton(bool expanded, bool fullScreen, int count,
                                                               QWidget* parent)
    : StartupSkeletonCanvas(parent), expanded_(expanded), fullScreen_(fullScreen), count_(count) {}

void InboxStartupNavigationSkeleton::set(bool expanded, bool fullScreen, int count) {
    expanded_ = expanded;
    fullScreen_ = fullScreen;
    count_ = count;
    relayout();
}

void InboxStartupNavigationSkeleton::layoutSkeleton(const QSizeF& size) {
    const double w = size.width(), h = size.height();
    const QColor white(Qt::white);
    const auto m = StartupRailMetrics::of(h, fullScreen_, expanded_);
    constexpr double lead = 36, slot = 32, gap = 12;
    const double labelX = lead + slot + gap;

    double y = m.topPadding;
    addShape(QRectF(lead, y + 2, 32, 32), 0, white);
    if (expanded_) addShape(QRectF(labelX, y + 8, 72, 20), 0, white);
    y += 36 + m.topBottomPadding;

    addShape(QRectF(lead + 4, y + 6, 24, 20), 0, white);
    if (expanded_) addShape(QRectF(labelX, y + 10, 100, 12), 0, white);
    y += 32 + m.secondBottomPadding;

    y += m.worldsPadding;
    bool firstItem = true;
    for (int i = 0; i < count_; ++i) {
        if (i == count_ - 1) {
            if (!firstItem) y += m.worldSpacing;
            addFill(QRectF((w - m.dividerWidth) / 2, y + m.dividerPadding, m.dividerWidth, 1), 0,
                    QColor(255, 255, 255, 26));
            y += 1 + 2 * m.dividerPadding;
            firstItem = false;
        }
        if (!firstItem) y += m.worldSpacing;
        const double rowH = m.worldRowHeight;
        addShape(QRectF(lead + 4, y + (rowH - 24) / 2, 24, 24), i, white);
        if (expanded_) addShape(QRectF(labelX, y + (rowH - 14) / 2, i % 3 == 0 ? 92 : 68, 14), i, white);
        y += rowH;
        firstItem = false;
    }

    // The account card at the bottom.
    const double side = expanded_ ? 18 : 12;
    const double cardH = 12 + 42 + (expanded_ ? 12 + 15 + 12 + 12 : 0) + 12;
    const QRectF card(side, h - 16 - cardH, w - 2 * side, cardH);
    if (card.top() < y + 8) return;  // no room left below the worlds
    addFill(card, 18, QColor(255, 255, 255, 9));
    const double cx = expanded_ ? card.left() + 12 : card.center().x() - 21;
    addShape(QRectF(cx, card.top() + 12, 42, 42), 0, white);
    if (expanded_) {
        addShape(QRectF(cx, card.top() + 66, 126, 15), 0, white);
        addShape(QRectF(cx, card.top() + 93, 106, 12), 1, white);
    }
}

// ---- inbox content ----

InboxStartupSkeletonContent::InboxStartupSkeletonContent(bool showLeadDetails, std::function<std::string()> role,
                                                         QWidget* parent)
    : StartupSkeletonCanvas(parent),
      showLeadDetails_(showLeadDetails),
      conversation_(new InboxStartupConversationSkeleton(std::move(role), this)),
      detail_(new InboxStartupDetailSkeleton(this)) {}

void InboxStartupSkeletonContent::setShowLeadDetails(bool show) {
    showLeadDetails_ = show;
    relayout();
}

void InboxStartupSkeletonContent::layoutSkeleton(const QSizeF& size) {
    const double W = size.width(), H = size.height();
    const QColor ink = DesignEnvironment::resolve(OS::text(), this);
    const QColor paper = DesignEnvironment::resolve(OS::paper(), this);

    // The inbox header's title; the header's own controls come with the
    // inbox world.
    addLabel({QRectF(4, 0, 200, 34), QStringLiteral("Inbox"), OS::tavikDisplay(20, QFont::DemiBold), ink});

    const double C = StartupSkeletonGeometry::columnHeight(H);
    const double top = StartupSkeletonGeometry::kHeaderAllowance;
    const double L = StartupSkeletonGeometry::listWidth(W);
    const double P = StartupSkeletonGeometry::leadPanelWidth(W);

    list_ = QRectF(0, top, L, C);
    addFill(list_, StartupSkeletonGeometry::kColumnRadius, paper);
    double y = top;
    for (int i = 0; i < 8; ++i) {
        const double rowTop = y + 10;
        if (rowTop + 60 + 10 > list_.bottom()) break;  // cut off by the list's clip
        addShape(QRectF(18, rowTop, 38, 38), i, ink);
        const double tx = 18 + 38 + 10, tw = L - 36 - 48;
        addShape(QRectF(tx, rowTop, i % 2 ? 136 : 112, 13), i, ink);
        addShape(QRectF(tx, rowTop + 22, tw, 11), i + 1, ink);
        addShape(QRectF(tx, rowTop + 42, 64, 18), i + 2, ink);
        y += 80 + 8;
    }

    const double convX = L + 16;
    const double convW = std::max(220.0, W - convX - 16 - (showLeadDetails_ ? P : 0));
    const QRectF conv(convX, top, convW, C);
    addFill(conv, StartupSkeletonGeometry::kColumnRadius, paper);
    conversation_->setGeometry(conv.toAlignedRect());
    conversation_->setVisible(C > 0);

    detail_->setVisible(showLeadDetails_ && C > 0);
    if (showLeadDetails_) detail_->setGeometry(QRectF(W - P, top, P, C).toAlignedRect());
}

// ---- root ----

InboxStartupSkeleton::InboxStartupSkeleton(bool animate, bool fullScreen, QWidget* parent, Sources sources)
    : QWidget(parent), sources_(std::move(sources)), animate_(animate), fullScreen_(fullScreen) {
    if (!sources_.setting)
        sources_.setting = [](const char* key) { return Preferences::standard().boolean(key, true); };
    if (!sources_.worldCount) sources_.worldCount = [] { return int(OSWorld::forActor().size()); };
    if (!sources_.role) sources_.role = [] { return Actor::role(); };
    setObjectName(QStringLiteral("tavik.inbox.startupSkeleton"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QStringLiteral("Loading your inbox"));
    expanded_ = sources_.setting(kExpandedKey);
    showLeadDetails_ = sources_.setting(kLeadDetailsKey);
    appIsActive_ = QGuiApplication::applicationState() == Qt::ApplicationActive;
    rail_ = new InboxStartupNavigationSkeleton(expanded_, fullScreen_, sources_.worldCount() + 1, this);
    content_ = new InboxStartupSkeletonContent(showLeadDetails_, sources_.role, this);
    // The skeleton never reacts to clicks, hovering or scrolling.
    for (QWidget* w : findChildren<QWidget*>()) {
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        w->setFocusPolicy(Qt::NoFocus);
    }
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { setAppIsActive(state == Qt::ApplicationActive); });
    applyMotion();
}

QWidget* InboxStartupSkeleton::make(bool animate, bool fullScreen, QWidget* parent) {
    return new InboxStartupSkeleton(animate, fullScreen, parent);
}

bool InboxStartupSkeleton::moving() const { return animate_ && !OSMotion::reduce() && appIsActive_; }

void InboxStartupSkeleton::setAppIsActive(bool active) {
    if (active == appIsActive_) return;
    appIsActive_ = active;
    applyMotion();
}

void InboxStartupSkeleton::applyMotion() { DesignEnvironment::setStartupSkeletonMotion(this, moving()); }

void InboxStartupSkeleton::reloadSettings() {
    const bool expanded = sources_.setting(kExpandedKey);
    const bool details = sources_.setting(kLeadDetailsKey);
    if (expanded == expanded_ && details == showLeadDetails_) return;
    expanded_ = expanded;
    showLeadDetails_ = details;
    rail_->set(expanded_, fullScreen_, sources_.worldCount() + 1);
    content_->setShowLeadDetails(showLeadDetails_);
    place();
}

void InboxStartupSkeleton::showEvent(QShowEvent*) {
    reloadSettings();
    applyMotion();
}

void InboxStartupSkeleton::place() {
    const double railW = StartupSkeletonGeometry::railWidth(expanded_);
    rail_->setGeometry(QRectF(0, 0, railW, height()).toAlignedRect());
    const double inset = StartupSkeletonGeometry::kCardInset, pad = StartupSkeletonGeometry::kContentPadding;
    const QRectF card(railW, inset, std::max(0.0, width() - railW - inset), std::max(0.0, height() - 2 * inset));
    content_->setGeometry(card.adjusted(pad, pad, -pad, -pad).toAlignedRect());
    update();
}

void InboxStartupSkeleton::resizeEvent(QResizeEvent*) { place(); }

void InboxStartupSkeleton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    CharcoalSurface::paint(p, rect(), true);
    const double railW = StartupSkeletonGeometry::railWidth(expanded_);
    const double inset = StartupSkeletonGeometry::kCardInset;
    QPainterPath card;
    card.addRoundedRect(QRectF(railW, inset, width() - railW - inset, height() - 2 * inset),
                        StartupSkeletonGeometry::kCardRadius, StartupSkeletonGeometry::kCardRadius);
    p.fillPath(card, kCardGrey);
}

}  // namespace tavik
