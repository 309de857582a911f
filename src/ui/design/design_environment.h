#pragma once
// Values a widget inherits from the place it sits in, the way a subtree of
// the window learns that it is on charcoal, dark, in the refined inbox look,
// inside a room that is not released yet, still waiting for the launch, or
// drawn on the charcoal surface of onboarding.
// A value set on a widget holds for all its descendants until one of them
// sets it again.
#include "ui/design/dynamic_color.h"

#include <QColor>
#include <QEvent>

#include <optional>

class QWidget;

namespace tavik {

class DesignEnvironment {
public:
    // Sent to a widget and its descendants when a value above changes.
    static QEvent::Type changedEvent();

    static bool onCharcoal(const QWidget* w);
    static void setOnCharcoal(QWidget* w, bool on);

    static Appearance appearance(const QWidget* w);
    static void setAppearance(QWidget* w, Appearance a);
    // The dynamic colour resolved for where `w` is drawn.
    static QColor resolve(const DynamicColor& c, const QWidget* w) { return c.resolve(appearance(w)); }

    static bool inboxWorkspaceStyle(const QWidget* w);
    static void setInboxWorkspaceStyle(QWidget* w, bool refined);

    // Absent outside rooms.
    static std::optional<bool> roomReleased(const QWidget* w);
    static void setRoomReleased(QWidget* w, std::optional<bool> released);

    static bool launchReady(const QWidget* w);
    static void setLaunchReady(QWidget* w, bool ready);

    static bool startupDecode(const QWidget* w);
    static void setStartupDecode(QWidget* w, bool on);

    // Set by an enclosing startup piece on its content: pieces inside it
    // never draw a placeholder of their own. False by default.
    static bool startupPieceCovered(const QWidget* w);
    static void setStartupPieceCovered(QWidget* w, bool covered);

    // Absent outside the startup skeleton; inside it, whether its dither
    // shapes move.
    static std::optional<bool> startupSkeletonMotion(const QWidget* w);
    static void setStartupSkeletonMotion(QWidget* w, std::optional<bool> moving);

    // Onboarding's containers set it for their subtree; components read it to
    // draw their on-charcoal variant. False unless a container above sets it.
    static bool onboardingCharcoal(const QWidget* w);
    static void setOnboardingCharcoal(QWidget* w, bool on);
};

}  // namespace tavik
