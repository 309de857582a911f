#include "ui/shell/room_shell.h"

#include "core/shell/rail_metrics.h"
#include "ui/design/appearance.h"
#include "ui/design/charcoal_surface.h"
#include "ui/design/design_environment.h"
#include "ui/design/os.h"
#include "ui/shell/workspace_rail.h"

#include <QPainter>
#include <QPainterPath>

namespace tavik {

RoomShellLayers::RoomShellLayers(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void RoomShellLayers::setLook(Look look) {
    const bool hadGhost = look_.ghost.has_value();
    look_ = std::move(look);
    const bool shows = look_.veil > 0 || look_.ghost;
    setVisible(shows);
    if (shows) raise();
    update();
    // The snapshot layer arrives: whoever armed a dissolve may start it now.
    if (look_.ghost && !hadGhost && onGhostShown) onGhostShown();
}

void RoomShellLayers::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (look_.veil > 0) {
        QColor c = look_.veilColor;
        c.setAlphaF(float(c.alphaF() * std::min(1.0, look_.veil)));
        p.fillRect(rect(), c);
    }
    if (look_.ghost) {
        p.setOpacity(look_.ghostOpacity);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(rect()), *look_.ghost);
    }
}

RoomShell::RoomShell(QWidget* content, QWidget* parent)
    : QWidget(parent), content_(content), rail_(new WorkspaceRail({}, this)), layers_(new RoomShellLayers(this)) {
    content_->setParent(this);
    content_->show();
    rail_->onSelect = [this](const std::string& id) {
        selection_ = id;
        if (onSelect) onSelect(id);
    };
    rail_->onWidthChanged = [this] { place(); };
    auto& appearance = OSAppearance::shared();
    layers_->onGhostShown = [&appearance] { appearance.ghostDidAppear(); };
    connect(&appearance, &OSAppearance::changed, this, [this] { followAppearance(); });
    followAppearance();
    place();
}

void RoomShell::setSections(std::vector<RoomSection> sections, std::vector<RoomSection> standalone) {
    rail_->setTabs(railTabs(std::move(sections), std::move(standalone)));
}

void RoomShell::setSelection(const std::string& id) {
    selection_ = id;
    rail_->setSelection(id);
}

void RoomShell::setAccount(std::optional<RoomAccount> account) { rail_->setAccount(std::move(account)); }
void RoomShell::setSettingsSelected(bool selected) { rail_->setSettingsSelected(selected); }
void RoomShell::setFullScreen(bool fullScreen) { rail_->setFullScreen(fullScreen); }

QRectF RoomShell::panelRect() const {
    const double left = rail_->width();
    return QRectF(left, kPanelMargin, std::max(0.0, width() - left - kPanelMargin),
                  std::max(0.0, height() - 2 * kPanelMargin));
}

void RoomShell::resizeEvent(QResizeEvent*) { place(); }

void RoomShell::place() {
    rail_->setGeometry(0, 0, rail_->width(), height());
    // Nothing has a minimum size in here: a small window clips the content.
    const QRectF inner = panelRect().adjusted(kPanelPadding, kPanelPadding, -kPanelPadding, -kPanelPadding);
    content_->setGeometry(QRectF(inner.topLeft(), inner.size().expandedTo(QSizeF(0, 0))).toRect());
    layers_->setGeometry(rect());
    if (layers_->isVisible()) layers_->raise();
    update();
}

void RoomShell::followAppearance() {
    const auto& a = OSAppearance::shared();
    const Appearance look = a.light() ? Appearance::aqua : Appearance::darkAqua;
    DesignEnvironment::setAppearance(content_, look);
    layers_->setLook({a.veil(), a.veilColor(), a.ghost(), a.ghostOpacity()});
    update();
}

void RoomShell::paintEvent(QPaintEvent*) {
    // The charcoal field behind everything, then the world's panel on it.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    CharcoalSurface::paint(p, rect(), true);
    const QRectF panel = panelRect();
    if (panel.isEmpty()) return;
    const bool light = OSAppearance::shared().light();
    QPainterPath shape;
    shape.addRoundedRect(panel, kPanelRadius, kPanelRadius);
    p.fillPath(shape, OS::floor().resolve(light ? Appearance::aqua : Appearance::darkAqua));
}

}  // namespace tavik
