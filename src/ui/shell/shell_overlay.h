#pragma once
// The window-level overlay's content: the launch veil while the launch veils
// the window (above everything else), the command palette while it is open,
// and the test-only marker at the bottom centre.
#include "core/util/subscription.h"
#include "ui/shell/passthrough_host.h"

#include <QPointer>

#include <functional>

namespace tavik {

class ShellModel;
class CommandPaletteView;
class OnboardWindow;
class SettingsPanel;
template <typename T>
class Observed;

class ShellOverlay : public PassthroughHostingView {
public:
    static constexpr int kMarkerBottomGap = 18;

    // `makeVeil` builds the veil when `veilVisible` is true; it is dropped
    // when the flag turns false.
    // `onboarding` says when the first-run sheet shows.
    ShellOverlay(ShellModel& model, const Observed<bool>& veilVisible, std::function<QWidget*(QWidget*)> makeVeil,
                 OnboardWindow& onboarding, QWidget* parent = nullptr);

    QWidget* veil() const { return veil_; }
    CommandPaletteView* palette() const { return palette_; }
    QWidget* onboardingSheet() const { return onboardingSheet_; }
    SettingsPanel* settings() const { return settings_; }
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
    Subscription veilWatch_;
    Subscription paletteWatch_;
    Subscription worldWatches_[6];
    Subscription onboardingWatch_;
    Subscription accountWatch_;
    Subscription settingsWatches_[2];
};

}  // namespace tavik
