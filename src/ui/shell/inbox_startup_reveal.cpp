#include "ui/shell/inbox_startup_reveal.h"

#include "core/account/onboarding.h"
#include "core/messaging/instagram_link.h"
#include "ui/design/design_environment.h"
#include "ui/design/motion.h"
#include "ui/design/startup_piece.h"
#include "ui/shell/inbox_startup_mask.h"
#include "ui/shell/inbox_startup_placeholder.h"

#include <QApplication>
#include <QPainter>

namespace tavik {

namespace {

// The clock the pieces follow, and the watches that repaint them.
struct RevealPieceWatch {
    InboxStartupClock* clock = nullptr;
    Subscription active;
    Subscription elapsed;
};

RevealPieceWatch& revealPieceWatch() {
    static RevealPieceWatch watch;
    return watch;
}

void repaintAllWindows() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) w->update();
}

bool paintRevealCover(QPainter& p, const QWidget*, const QRectF& frame, const StartupPiece::Spec& spec) {
    InboxStartupClock* clock = revealPieceWatch().clock;
    const std::optional<double> elapsed = clock ? clock->elapsed.get() : std::nullopt;
    if (!elapsed) {
        InboxStartupPlaceholder::paint(p, frame, spec.media, spec.ink, spec.cornerRadius);
        return true;
    }
    p.save();
    p.setClipPath(InboxStartupMask::path(frame, elapsed, true), Qt::IntersectClip);
    InboxStartupPlaceholder::paint(p, frame, spec.media, spec.ink, spec.cornerRadius);
    p.restore();
    const QPainterPath open = InboxStartupMask::path(frame, elapsed, false);
    if (open.isEmpty()) return true;
    p.setClipPath(open, Qt::IntersectClip);
    return false;
}

}  // namespace

void InboxStartupReveal::installPieces(InboxStartupClock* clock) {
    RevealPieceWatch& watch = revealPieceWatch();
    watch.active.cancel();
    watch.elapsed.cancel();
    watch.clock = clock;
    if (!clock) {
        StartupPiece::install({});
        StartupPiece::installPainter({});
        repaintAllWindows();
        return;
    }
    StartupPiece::install([clock](const QWidget*) { return clock->active.get(); });
    StartupPiece::installPainter(&paintRevealCover);
    watch.active = clock->active.observe([](const bool&) { repaintAllWindows(); });
    watch.elapsed = clock->elapsed.observe([](const std::optional<double>&) { repaintAllWindows(); });
    repaintAllWindows();
}

void InboxStartupReveal::installShared(DelayScheduler& scheduler, Boot& boot, const LaunchTuning& tuning,
                                       AppActivity& activity, std::vector<std::string> arguments) {
    InboxStartupClock::installShared(
        {scheduler, boot, tuning, activity,
         [arguments = std::move(arguments)] {
             return InboxStartupClock::eligibleFor(arguments, Onboarding::neededAtLaunch());
         },
         [] {
             const InstagramLink& link = InstagramLink::shared();
             return InboxStartupClock::InstagramStatus{link.hasLoadedStatus.get(), link.lastError.get().has_value()};
         }});
    installPieces(&InboxStartupClock::shared());
}

InboxStartupReveal::InboxStartupReveal(InboxStartupClock& clock, QWidget* content,
                                       InboxStartupClock::PrepareChats prepareChats, QWidget* parent)
    : QWidget(parent), clock_(clock), content_(content), prepareChats_(std::move(prepareChats)) {
    setObjectName(QStringLiteral("tavik.inbox.startupReveal"));
    if (content_) content_->setParent(this);
    DesignEnvironment::setLaunchReady(this, true);
    applyEnvironment();
    veilWatch_ = clock_.active.observe([this](const bool&) { applyEnvironment(); });
}

InboxStartupReveal::~InboxStartupReveal() = default;

void InboxStartupReveal::applyEnvironment() {
    // The veil goes right after the clock turns off; the decode value
    // follows the hold, which ends with the veil.
    DesignEnvironment::setStartupDecode(this, clock_.holdsInbox() && clock_.active.get());
}

void InboxStartupReveal::showEvent(QShowEvent*) {
    if (!driving_) driving_ = clock_.drive([] { return OSMotion::reduce(); }, prepareChats_);
    applyEnvironment();
}

void InboxStartupReveal::resizeEvent(QResizeEvent*) {
    if (content_) content_->setGeometry(rect());
}

}  // namespace tavik
