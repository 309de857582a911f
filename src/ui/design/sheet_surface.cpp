#include "ui/design/sheet_surface.h"

#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVariant>
#include <QWidget>

namespace tavik {

namespace {

constexpr const char* kKeepOwnChromeProperty = "tavik.keepsOwnChrome";
constexpr const char* kSheetCornersProperty = "tavik.sheetCorners";

// Whether `window` exists as a window yet. A root widget without a parent is
// not a window until it is shown, and a plain container that has not been
// made a window may still be put into one.
bool sheetWindowExists(const QWidget* window, const QWidget* content) {
    if (!window || !window->isWindow()) return false;
    if (window->testAttribute(Qt::WA_WState_Created)) return true;
    return window != content && window->windowType() != Qt::Widget;
}

}  // namespace

RoundedClipEffect::RoundedClipEffect(double radius, QObject* parent) : QGraphicsEffect(parent), radius_(radius) {}

void RoundedClipEffect::setRadius(double radius) {
    if (radius_ == radius) return;
    radius_ = radius;
    update();
}

void RoundedClipEffect::draw(QPainter* painter) {
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (pixmap.isNull()) return;
    const QRectF bounds(QPointF(offset), pixmap.deviceIndependentSize());
    QPainterPath outline;
    outline.addRoundedRect(bounds, radius_, radius_);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setClipPath(outline);
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}

SheetWindowCorners::SheetWindowCorners(QWidget* content, double radius)
    : QObject(content), content_(content), radius_(radius) {
    content->installEventFilter(this);
    roundSheet();
}

void SheetWindowCorners::setRadius(double radius) {
    radius_ = radius;
    roundSheet();
}

void SheetWindowCorners::keepOwnChrome(QWidget* window) { window->setProperty(kKeepOwnChromeProperty, true); }

bool SheetWindowCorners::keepsOwnChrome(const QWidget* window) {
    return window->property(kKeepOwnChromeProperty).toBool();
}

void SheetWindowCorners::roundSheet(QWidget* window) {
    QWidget* w = window ? window : content_->window();
    if (!sheetWindowExists(w, content_)) return;
    watchWindow(w);
    // The main window keeps its frame and stays opaque.
    if (keepsOwnChrome(w)) return;

    bool changed = false;
    if (!w->testAttribute(Qt::WA_TranslucentBackground)) {
        w->setAttribute(Qt::WA_TranslucentBackground);
        changed = true;
    }
    if (w->autoFillBackground()) {
        w->setAutoFillBackground(false);
        changed = true;
    }
    if (!w->windowFlags().testFlag(Qt::FramelessWindowHint)) {
        // Changing a window's flags hides it; a shown sheet comes back.
        const bool shown = w->isVisible();
        w->setWindowFlags(w->windowFlags() | Qt::FramelessWindowHint);
        if (shown) w->show();
        changed = true;
    }
    const QVariant outline = w->property(kOutlineRadiusProperty);
    if (!outline.isValid() || outline.toDouble() != radius_) {
        w->setProperty(kOutlineRadiusProperty, radius_);
        changed = true;
    }
    // The compositor takes the new outline from the next frame.
    if (changed) {
        w->update();
        ++refreshes_;
    }
}

void SheetWindowCorners::watchWindow(QWidget* window) {
    if (watched_ == window) return;
    if (watched_ && watched_ != content_) watched_->removeEventFilter(this);
    watched_ = window;
    if (window != content_) window->installEventFilter(this);
}

bool SheetWindowCorners::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::ParentChange:
            if (watched == content_) roundSheet();
            break;
        case QEvent::Show:
        case QEvent::Resize:
        case QEvent::LayoutRequest:
            roundSheet();
            break;
        default:
            break;
    }
    return false;
}

SheetWindowCorners* SheetSurface::apply(QWidget* content, double cornerRadius) {
    auto* clip = dynamic_cast<RoundedClipEffect*>(content->graphicsEffect());
    if (clip) {
        clip->setRadius(cornerRadius);
    } else {
        content->setGraphicsEffect(new RoundedClipEffect(cornerRadius, content));
    }
    if (auto* corners = static_cast<SheetWindowCorners*>(content->property(kSheetCornersProperty).value<QObject*>())) {
        corners->setRadius(cornerRadius);
        return corners;
    }
    auto* corners = new SheetWindowCorners(content, cornerRadius);
    content->setProperty(kSheetCornersProperty, QVariant::fromValue<QObject*>(corners));
    return corners;
}

double SheetSurface::clipRadius(const QWidget* content) {
    auto* clip = dynamic_cast<RoundedClipEffect*>(content->graphicsEffect());
    return clip ? clip->radius() : 0;
}

void SheetSurface::present(QDialog* dialog) {
    if (dialog->parentWidget()) {
        dialog->setWindowModality(Qt::WindowModal);
        dialog->open();
        return;
    }
    dialog->setWindowModality(Qt::ApplicationModal);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        dialog->move(screen->availableGeometry().center() - dialog->rect().center());
    dialog->show();
}

}  // namespace tavik
