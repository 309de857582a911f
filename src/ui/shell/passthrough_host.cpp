#include "ui/shell/passthrough_host.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QChildEvent>
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QTextEdit>
#include <QTimer>

namespace tavik {

namespace {

bool chromeIsInvisible(const QWidget* w) {
    if (w->isHidden() || w->testAttribute(Qt::WA_TransparentForMouseEvents)) return true;
    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect())) {
        if (effect->isEnabled() && effect->opacity() <= 0.01) return true;
    }
    return false;
}

bool chromeTakesClicksWhole(const QWidget* w) {
    if (w->property(PassthroughHostingView::kSurfaceProperty).toBool()) return true;
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QAbstractSlider*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w);
}

QList<QWidget*> chromeChildren(const QWidget* view) { return view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly); }

QString shortClassName(const QWidget* w) {
    QString name = QString::fromLatin1(w->metaObject()->className());
    const int colon = name.lastIndexOf(QLatin1Char(':'));
    return colon >= 0 ? name.mid(colon + 1) : name;
}

}  // namespace

PassthroughHostingView::PassthroughHostingView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAccessibleName(QStringLiteral("tavik.native.overlay"));
    setObjectName(QStringLiteral("tavik.native.overlay"));
    scheduleMaskUpdate();
}

QSet<QString>& PassthroughHostingView::deferringClassNames() {
    static QSet<QString> names{QStringLiteral("KeyViewProxy")};
    return names;
}

QWidget* PassthroughHostingView::chromeLeaf(QWidget* view, QPoint q) {
    const auto children = chromeChildren(view);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        QWidget* sub = *it;
        if (chromeIsInvisible(sub) || !sub->geometry().contains(q)) continue;
        if (chromeTakesClicksWhole(sub)) return sub;
        const QPoint inner = q - sub->pos();
        if (chromeChildren(sub).isEmpty()) return sub;
        if (QWidget* found = chromeLeaf(sub, inner)) return found;
    }
    return nullptr;
}

QWidget* PassthroughHostingView::hitTest(QPoint p) const {
    if (isHidden() || !geometry().contains(p)) return nullptr;
    const QPoint q = p - pos();
    auto* self = const_cast<PassthroughHostingView*>(this);
    QWidget* leaf = chromeLeaf(self, q);
    if (worldIsUp() || claimsPoint(q)) return leaf ? leaf : self;
    if (!leaf) return nullptr;
    if (deferringClassNames().contains(shortClassName(leaf)) && defersTo(p)) return nullptr;
    return leaf;
}

void PassthroughHostingView::addChromeRegion(QWidget* view, QPoint offset, QRegion& region) const {
    for (QWidget* sub : chromeChildren(view)) {
        if (chromeIsInvisible(sub)) continue;
        const QRect rect = sub->geometry().translated(offset);
        const bool leaf = chromeTakesClicksWhole(sub) || chromeChildren(sub).isEmpty();
        if (!leaf) {
            addChromeRegion(sub, offset + sub->pos(), region);
            continue;
        }
        // A deferring leaf is judged at its centre: the mask cannot ask per point.
        if (deferringClassNames().contains(shortClassName(sub)) && defersTo(rect.center() + pos())) continue;
        region += rect;
    }
}

QRegion PassthroughHostingView::keptRegion() const {
    if (worldIsUp()) return QRegion(rect());
    QRegion region = claimedRegion() & rect();
    addChromeRegion(const_cast<PassthroughHostingView*>(this), QPoint(0, 0), region);
    return region;
}

void PassthroughHostingView::updateMask() {
    maskPending_ = false;
    const QRegion region = keptRegion();
    // An empty mask means "no mask" to Qt; a one-pixel-outside region keeps
    // every click passing through instead.
    setMask(region.isEmpty() ? QRegion(-1, -1, 1, 1) : region);
}

void PassthroughHostingView::scheduleMaskUpdate() {
    if (maskPending_) return;
    maskPending_ = true;
    QTimer::singleShot(0, this, [this] {
        if (maskPending_) updateMask();
    });
}

void PassthroughHostingView::watch(QObject* child) {
    if (!child->isWidgetType()) return;
    child->installEventFilter(this);
    for (QObject* grand : child->children()) watch(grand);
}

bool PassthroughHostingView::event(QEvent* e) {
    switch (e->type()) {
        case QEvent::ChildAdded:
            watch(static_cast<QChildEvent*>(e)->child());
            [[fallthrough]];
        case QEvent::ChildRemoved:
        case QEvent::Resize:
        case QEvent::LayoutRequest:
            scheduleMaskUpdate();
            break;
        default:
            break;
    }
    return QWidget::event(e);
}

bool PassthroughHostingView::eventFilter(QObject* watched, QEvent* e) {
    switch (e->type()) {
        case QEvent::ChildAdded:
            watch(static_cast<QChildEvent*>(e)->child());
            [[fallthrough]];
        case QEvent::ChildRemoved:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
            scheduleMaskUpdate();
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, e);
}

}  // namespace tavik
