#include "ui/design/design_environment.h"

#include <QCoreApplication>
#include <QEvent>
#include <QVariant>
#include <QWidget>

namespace tavik {

namespace {

constexpr const char* kOnCharcoal = "tavikOnCharcoal";
constexpr const char* kAppearance = "tavikAppearance";
constexpr const char* kRefined = "tavikInboxWorkspaceStyle";
constexpr const char* kRoomReleased = "tavikRoomReleased";  // 0 false, 1 true, 2 absent
constexpr const char* kLaunchReady = "tavikLaunchReady";
constexpr const char* kStartupDecode = "tavikStartupDecode";
constexpr const char* kOnboardingCharcoal = "tavikOnboardingCharcoal";
constexpr const char* kStartupPieceCovered = "tavikStartupPieceCovered";
constexpr const char* kSkeletonMotion = "tavikStartupSkeletonMotion";  // 0 still, 1 moving, 2 absent

QVariant lookup(const QWidget* w, const char* name) {
    for (const QWidget* at = w; at; at = at->parentWidget()) {
        QVariant v = at->property(name);
        if (v.isValid()) return v;
    }
    return {};
}

// A change is announced to the widget and everything inside it, so that
// widgets drawn from these values repaint and arrivals can let go.
void store(QWidget* w, const char* name, const QVariant& value) {
    if (w->property(name) == value) return;
    w->setProperty(name, value);
    QEvent changed(DesignEnvironment::changedEvent());
    QCoreApplication::sendEvent(w, &changed);
    w->update();
    const auto children = w->findChildren<QWidget*>();
    for (QWidget* c : children) {
        QCoreApplication::sendEvent(c, &changed);
        c->update();
    }
}

}  // namespace

QEvent::Type DesignEnvironment::changedEvent() {
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

bool DesignEnvironment::onCharcoal(const QWidget* w) {
    QVariant v = lookup(w, kOnCharcoal);
    return v.isValid() && v.toBool();
}
void DesignEnvironment::setOnCharcoal(QWidget* w, bool on) { store(w, kOnCharcoal, on); }

Appearance DesignEnvironment::appearance(const QWidget* w) {
    QVariant v = lookup(w, kAppearance);
    // The program runs in the light appearance.
    return v.isValid() ? static_cast<Appearance>(v.toInt()) : Appearance::aqua;
}
void DesignEnvironment::setAppearance(QWidget* w, Appearance a) { store(w, kAppearance, static_cast<int>(a)); }

bool DesignEnvironment::inboxWorkspaceStyle(const QWidget* w) {
    QVariant v = lookup(w, kRefined);
    return v.isValid() && v.toBool();
}
void DesignEnvironment::setInboxWorkspaceStyle(QWidget* w, bool refined) { store(w, kRefined, refined); }

std::optional<bool> DesignEnvironment::roomReleased(const QWidget* w) {
    QVariant v = lookup(w, kRoomReleased);
    if (!v.isValid()) return std::nullopt;
    const int n = v.toInt();
    if (n == 2) return std::nullopt;
    return n == 1;
}
void DesignEnvironment::setRoomReleased(QWidget* w, std::optional<bool> released) {
    store(w, kRoomReleased, released ? (*released ? 1 : 0) : 2);
}

bool DesignEnvironment::launchReady(const QWidget* w) {
    QVariant v = lookup(w, kLaunchReady);
    return !v.isValid() || v.toBool();
}
void DesignEnvironment::setLaunchReady(QWidget* w, bool ready) { store(w, kLaunchReady, ready); }

bool DesignEnvironment::startupDecode(const QWidget* w) {
    QVariant v = lookup(w, kStartupDecode);
    return v.isValid() && v.toBool();
}
void DesignEnvironment::setStartupDecode(QWidget* w, bool on) { store(w, kStartupDecode, on); }

bool DesignEnvironment::startupPieceCovered(const QWidget* w) {
    QVariant v = lookup(w, kStartupPieceCovered);
    return v.isValid() && v.toBool();
}
void DesignEnvironment::setStartupPieceCovered(QWidget* w, bool covered) { store(w, kStartupPieceCovered, covered); }

std::optional<bool> DesignEnvironment::startupSkeletonMotion(const QWidget* w) {
    QVariant v = lookup(w, kSkeletonMotion);
    if (!v.isValid() || v.toInt() == 2) return std::nullopt;
    return v.toInt() == 1;
}
void DesignEnvironment::setStartupSkeletonMotion(QWidget* w, std::optional<bool> moving) {
    store(w, kSkeletonMotion, moving ? (*moving ? 1 : 0) : 2);
}

bool DesignEnvironment::onboardingCharcoal(const QWidget* w) {
    QVariant v = lookup(w, kOnboardingCharcoal);
    return v.isValid() && v.toBool();
}
void DesignEnvironment::setOnboardingCharcoal(QWidget* w, bool on) { store(w, kOnboardingCharcoal, on); }

}  // namespace tavik
