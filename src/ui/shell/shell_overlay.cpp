#include "ui/shell/shell_overlay.h"

#include "core/account/account.h"
#include "core/account/onboard_window.h"
#include "core/shell/shell_model.h"
#include "core/util/notification_center.h"
#include "ui/design/os.h"
#include "ui/shell/command_palette_view.h"
#include "ui/shell/perf_hud.h"
#include "ui/shell/settings_panel.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavik {

namespace {
ShellOverlayParts& installedOverlayParts() {
    static ShellOverlayParts parts;
    return parts;
}
}  // namespace

void ShellOverlay::installParts(ShellOverlayParts parts) { installedOverlayParts() = std::move(parts); }
const ShellOverlayParts& ShellOverlay::parts() { return installedOverlayParts(); }

ShellOverlay::ShellOverlay(ShellModel& model, const Observed<bool>& veilVisible,
                           std::function<QWidget*(QWidget*)> makeVeil, OnboardWindow& onboarding, QWidget* parent)
    : PassthroughHostingView(parent), model_(model), makeVeil_(std::move(makeVeil)), onboarding_(onboarding) {
    worldIsUp = [this] { return model_.worldOwnsWindow(); };
    claimsPoint = [this](QPoint q) { return model_.claims(q.x(), q.y()); };
    claimedRegion = [this] {
        QRegion region;
        for (const auto& [key, r] : model_.claimedRects()) {
            region += QRect(int(r.x), int(r.y), int(r.width), int(r.height));
        }
        return region;
    };
    const ShellOverlayParts& parts = ShellOverlay::parts();
    if (parts.briefWindow) brief_ = parts.briefWindow(this);
    briefOpen_ = parts.briefOpen;
    if (parts.noticeBanner) banner_ = parts.noticeBanner(model_, this);
    refreshBrief();
    perfHUD_ = new PerfHUD(model_, this);
    perfWatch_ = model_.perfPanelOpen.observe([this](bool) { layoutChrome(); });
    palette_ = new CommandPaletteView(model_, this);
    palette_->hide();
    paletteWatch_ = model_.paletteOpen.observe([this](bool open) {
        palette_->setVisible(open);
        if (open) {
            palette_->reset();
            palette_->query()->setFocus();
        }
        layoutChrome();
    });
    // A full-window world changes which clicks the overlay keeps.
    Observed<bool>* worlds[] = {&model_.settingsOpen,        &model_.adminOpen,   &model_.askOpen,
                                &model_.mythosInterviewOpen, &model_.beliefsOpen, &model_.paletteOpen};
    for (int i = 0; i < 6; ++i) worldWatches_[i] = worlds[i]->observe([this](bool) { scheduleMaskUpdate(); });
    // Settings is built once it is mounted and shown while it is open.
    auto settingsChanged = [this](bool) {
        if (model_.settingsMounted.get() && !settings_) {
            settings_ = new SettingsPanel(model_, this);
            settings_->hide();
        } else if (!model_.settingsMounted.get() && settings_) {
            settings_->hide();
            settings_->deleteLater();
            settings_ = nullptr;
        }
        if (settings_) {
            if (model_.settingsOpen.get() && !settings_->isVisible()) settings_->refreshSections();
            settings_->setVisible(model_.settingsOpen.get());
        }
        layoutChrome();
    };
    settingsWatches_[0] = model_.settingsMounted.observe(settingsChanged);
    settingsWatches_[1] = model_.settingsOpen.observe(settingsChanged);
    onboardingWatch_ = onboarding_.showing.observe([this](bool showing) { showOnboarding(showing); });
    showOnboarding(onboarding_.showing.get());
    // Signing out sends the window back to the workspace and drops the
    // settings panel built for the account that left.
    accountWatch_ = NotificationCenter::defaultCenter().addObserver(Account::kChangedNotification, [this](const auto&) {
        model_.raiseWorld(ShellModel::World::os);
        model_.settingsMounted.set(false);
    });
    // The board switcher's state reaches both of its start-up listeners.
    switcherWatches_[0] = model_.switcherOpen.observe([this](bool open) { model_.onSwitcherToggle(open); });
    switcherWatches_[1] = model_.switcherOpen.observe([this](bool open) { model_.onObservatory(open); });
    veilWatch_ = veilVisible.observe([this](bool visible) { showVeil(visible); });
    showVeil(veilVisible.get());
}

void ShellOverlay::refreshHold() {
    held_ = revealHolds();
    layoutChrome();
}

void ShellOverlay::refreshBrief() {
    if (!brief_) return;
    const bool open = briefOpen_ && briefOpen_();
    brief_->setAttribute(Qt::WA_TransparentForMouseEvents, !open);
    scheduleMaskUpdate();
}

void ShellOverlay::showOnboarding(bool showing) {
    if (showing && !onboardingSheet_) {
        // The first-run flow (sign-in and workspace set-up) is not part of
        // this build: the sheet says so and lets the person carry on.
        auto* sheet = new QFrame(this);
        sheet->setObjectName(QStringLiteral("tavik.native.onboarding"));
        sheet->setProperty(kSurfaceProperty, true);
        sheet->setAutoFillBackground(true);
        QPalette pal = sheet->palette();
        pal.setColor(QPalette::Window, OS::night());
        sheet->setPalette(pal);
        auto* layout = new QVBoxLayout(sheet);
        layout->addStretch();
        auto* title = new QLabel(QStringLiteral("Welcome to Tavik"), sheet);
        auto* note = new QLabel(
            QStringLiteral("Signing in and setting up your workspace arrive in a later version of Tavik."), sheet);
        for (QLabel* label : {title, note}) {
            label->setTextFormat(Qt::PlainText);
            label->setAlignment(Qt::AlignCenter);
            label->setStyleSheet(QStringLiteral("color: %1;").arg(OS::onNightText().name()));
        }
        QFont big = title->font();
        big.setPointSizeF(big.pointSizeF() * 1.6);
        title->setFont(big);
        auto* carryOn = new QPushButton(QStringLiteral("Continue"), sheet);
        connect(carryOn, &QPushButton::clicked, this, [this] {
            onboarding_.finish();
            model_.raiseWorld(ShellModel::World::os);
        });
        layout->addWidget(title);
        layout->addWidget(note);
        layout->addWidget(carryOn, 0, Qt::AlignHCenter);
        layout->addStretch();
        onboardingSheet_ = sheet;
        sheet->show();
    } else if (!showing && onboardingSheet_) {
        onboardingSheet_->hide();
        onboardingSheet_->deleteLater();
        onboardingSheet_ = nullptr;
    }
    layoutChrome();
}

void ShellOverlay::showVeil(bool visible) {
    if (visible && !veil_) {
        veil_ = makeVeil_(this);
        if (veil_) {
            veil_->setGeometry(rect());
            veil_->raise();
            veil_->show();
        }
    } else if (!visible && veil_) {
        // The veil may be the one lifting itself: let it finish first.
        veil_->hide();
        veil_->deleteLater();
        veil_ = nullptr;
    }
    scheduleMaskUpdate();
}

void ShellOverlay::setMarker(QWidget* marker) {
    marker_ = marker;
    marker->setParent(this);
    marker->show();
    layoutChrome();
}

void ShellOverlay::layoutChrome() {
    if (veil_) veil_->setGeometry(rect());
    if (onboardingSheet_) onboardingSheet_->setGeometry(rect());
    if (settings_) settings_->setGeometry(rect());
    if (marker_) {
        const QSize size = marker_->sizeHint();
        marker_->setGeometry((width() - size.width()) / 2, height() - kMarkerBottomGap - size.height(), size.width(),
                             size.height());
    }
    if (palette_->isVisible()) {
        const QSize size = palette_->sizeHint();
        palette_->setGeometry((width() - CommandPaletteView::kWidth) / 2, height() / 6, CommandPaletteView::kWidth,
                              std::min(size.height(), height() * 2 / 3));
    }
    if (perfHUD_->isVisible()) {
        const QSize size = perfHUD_->sizeHint();
        perfHUD_->setGeometry((width() - size.width()) / 2, height() - kMarkerBottomGap - size.height(), size.width(),
                              size.height());
    }
    if (brief_) brief_->setGeometry(rect());
    if (banner_) banner_->setGeometry(rect());
    // Held pieces are drawn at opacity 0 and, being invisible, keep no clicks.
    for (QWidget* w : {marker_.data(), onboardingSheet_.data(), brief_.data(), banner_.data()}) {
        if (!w || (w->graphicsEffect() != nullptr) == held_) continue;
        if (held_) {
            auto* hidden = new QGraphicsOpacityEffect(w);
            hidden->setOpacity(0);
            w->setGraphicsEffect(hidden);
        } else {
            w->setGraphicsEffect(nullptr);
        }
    }
    // Bottom to top: settings, the palette, the marker, the brief window, the
    // banner, onboarding (it covers both), the read-out, the veil.
    for (QWidget* w : std::initializer_list<QWidget*>{settings_, palette_, marker_, brief_, banner_, onboardingSheet_,
                                                      perfHUD_, veil_}) {
        if (w) w->raise();
    }
    updateMask();
}

void ShellOverlay::resizeEvent(QResizeEvent* e) {
    PassthroughHostingView::resizeEvent(e);
    layoutChrome();
}

}  // namespace tavik
