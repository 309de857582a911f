#pragma once
// The window-level overlay's content: the launch veil while the launch veils
// the window (above everything else), the command palette while it is open,
// the first-run sheet, the pre-call brief window and the notice banner, the
// test-only marker at the bottom centre and the performance read-out.
#include "core/util/subscription.h"
#include "ui/shell/passthrough_host.h"

#include <QPointer>

#include <functional>

namespace tavik {

class ShellModel;
class CommandPaletteView;
class PerfHUD;
class OnboardWindow;
class SettingsPanel;
template <typename T>
class Observed;

// Views of rooms built elsewhere that float over every world. The program
// installs them at start-up; one left out is simply not drawn.
struct ShellOverlayParts {
    // The pre-call brief window, and whether it is open (it takes clicks only then).
    std::function<QWidget*(QWidget* parent)> briefWindow;
    std::function<bool()> briefOpen;
    std::function<QWidget*(ShellModel&, QWidget* parent)> noticeBanner;
};

class ShellOverlay : public PassthroughHostingView {
public:
    static constexpr int kMarkerBottomGap = 18;

    static void installParts(ShellOverlayParts parts);
    static const ShellOverlayParts& parts();

    // `makeVeil` builds the veil when `veilVisible` is true; it is dropped
    // when the flag turns false.
    // `onboarding` says when the first-run sheet shows.
    ShellOverlay(ShellModel& model, const Observed<bool>& veilVisible, std::function<QWidget*(QWidget*)> makeVeil,
                 OnboardWindow& onboarding, QWidget* parent = nullptr);

    QWidget* veil() const { return veil_; }
    CommandPaletteView* palette() const { return palette_; }
    QWidget* onboardingSheet() const { return onboardingSheet_; }
    SettingsPanel* settings() const { return settings_; }
    QWidget* briefWindow() const { return brief_; }
    QWidget* noticeBanner() const { return banner_; }
    PerfHUD* perfHUD() const { return perfHUD_; }
    QWidget* marker() const { return marker_; }

    // While the startup reveal holds the inbox, the marker, the first-run
    // sheet, the brief window and the banner stay out of sight; the veil does
    // not. The owner answers `revealHolds` and calls `refreshHold` when it may
    // have changed.
    std::function<bool()> revealHolds = [] { return false; };
    void refreshHold();
    // Whether the brief window takes clicks follows its open flag.
    void refreshBrief();
    // Places the marker at the bottom centre; the overlay owns it.
    void setMarker(QWidget* marker);

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void showVeil(bool visible);
    void showOnboarding(bool showing);
    void layoutChrome();

    ShellModel& model_;
    std::function<QWidget*(QWidget*)> makeVeil_;
    QPointer<QWidget> veil_;
    QPointer<QWidget> marker_;
    OnboardWindow& onboarding_;
    CommandPaletteView* palette_ = nullptr;
    QPointer<QWidget> onboardingSheet_;
    SettingsPanel* settings_ = nullptr;
    QPointer<QWidget> brief_;
    QPointer<QWidget> banner_;
    std::function<bool()> briefOpen_;
    PerfHUD* perfHUD_ = nullptr;
    bool held_ = false;
    Subscription veilWatch_;
    Subscription switcherWatches_[2];
    Subscription perfWatch_;
    Subscription paletteWatch_;
    Subscription worldWatches_[6];
    Subscription onboardingWatch_;
    Subscription accountWatch_;
    Subscription settingsWatches_[2];
};

}  // namespace tavik
