#include "ui/shell/tavik_window.h"

#include "core/platform/preferences.h"
#include "core/shell/shell_model.h"
#include "ui/design/sheet_surface.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tavik {

void ShellContainerView::resizeEvent(QResizeEvent*) {
    for (QObject* child : children()) {
        if (auto* w = qobject_cast<QWidget*>(child)) w->setGeometry(rect());
    }
}

TavikWindow::TavikWindow(ShellModel& model, QWidget* parent) : QMainWindow(parent), model_(model) {
    setObjectName(QStringLiteral("tavik.native.window"));
    setAccessibleName(QStringLiteral("tavik.native.window"));
    setWindowTitle(QStringLiteral("Tavik"));
    setMinimumSize(kMinimum);
    resize(kDefault);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kBackground);
    setPalette(pal);
    setAutoFillBackground(true);
    setMouseTracking(true);
    // Sheets shown inside the main window leave its frame and opacity alone.
    SheetWindowCorners::keepOwnChrome(this);
}

QRect TavikWindow::placement(std::optional<QRect> saved, std::optional<QRect> visible) {
    if (saved && saved->isValid()) {
        if (!visible || visible->intersects(*saved)) return *saved;
        QRect centred = *saved;
        centred.moveCenter(visible->center());
        return centred;
    }
    QRect frame(QPoint(0, 0), kDefault);
    if (!visible) return frame;
    const int w = std::max(std::min(visible->width() - 60, 1760), kMinimum.width());
    const int h = std::max(std::min(visible->height() - 60, 1100), kMinimum.height());
    frame.setSize(QSize(w, h));
    frame.moveCenter(visible->center());
    return frame;
}

void TavikWindow::restoreFrame() {
    std::optional<QRect> saved;
    if (auto stored = Preferences::standard().value(kFrameKey); stored && stored->is_array() && stored->size() == 4) {
        const auto& a = *stored;
        if (a[0].is_number() && a[1].is_number() && a[2].is_number() && a[3].is_number()) {
            saved = QRect(a[0].get<int>(), a[1].get<int>(), a[2].get<int>(), a[3].get<int>());
        }
    }
    std::optional<QRect> visible;
    if (QScreen* screen = QGuiApplication::primaryScreen()) visible = screen->availableGeometry();
    restoring_ = true;
    setGeometry(placement(saved, visible));
    restoring_ = false;
}

void TavikWindow::saveFrame() const {
    if (restoring_ || isFullScreen() || isMinimized() || !isVisible()) return;
    const QRect g = geometry();
    Preferences::standard().set(kFrameKey, nlohmann::json::array({g.x(), g.y(), g.width(), g.height()}));
}

void TavikWindow::changeEvent(QEvent* e) {
    if (e->type() == QEvent::WindowStateChange) model_.isFullScreen.set(isFullScreen());
    QMainWindow::changeEvent(e);
}

void TavikWindow::closeEvent(QCloseEvent* e) {
    saveFrame();
    onClosed();
    if (keepRunningOnClose()) {
        hide();
        e->ignore();
        return;
    }
    QMainWindow::closeEvent(e);
}

}  // namespace tavik
