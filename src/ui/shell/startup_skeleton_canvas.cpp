#include "ui/shell/startup_skeleton_canvas.h"

#include "ui/design/design_environment.h"
#include "ui/design/symbol_view.h"
#include "ui/shell/startup_dither_layer.h"

#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

namespace tavik {

StartupSkeletonCanvas::StartupSkeletonCanvas(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

bool StartupSkeletonCanvas::motion() const { return DesignEnvironment::startupSkeletonMotion(this).value_or(false); }

void StartupSkeletonCanvas::relayout() {
    fills_.clear();
    shapes_.clear();
    labels_.clear();
    glyphs_.clear();
    layoutSkeleton(QSizeF(size()));
    placeLayers();
    update();
}

void StartupSkeletonCanvas::placeLayers() {
    // Layers are kept and reused in order; extra ones are hidden.
    while (layers_.size() < shapes_.size()) {
        auto* layer = new StartupDitherLayer(this);
        layers_.push_back(layer);
    }
    const bool moving = motion();
    for (size_t i = 0; i < layers_.size(); ++i) {
        StartupDitherLayer* layer = layers_[i];
        if (i >= shapes_.size()) {
            layer->hide();
            continue;
        }
        const Shape& s = shapes_[i];
        layer->setGeometry(s.rect.toAlignedRect());
        layer->configure(s.row, s.ink, moving, std::nullopt);
        layer->show();
    }
}

void StartupSkeletonCanvas::resizeEvent(QResizeEvent*) { relayout(); }

bool StartupSkeletonCanvas::event(QEvent* e) {
    if (e->type() == DesignEnvironment::changedEvent()) {
        const bool moving = motion();
        for (auto* layer : layers_)
            if (layer->animated() != moving) layer->setAnimated(moving);
    }
    return QWidget::event(e);
}

void StartupSkeletonCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (const Fill& f : fills_) {
        if (f.rect.width() <= 0 || f.rect.height() <= 0) continue;
        if (f.radius <= 0) {
            p.fillRect(f.rect, f.color);
            continue;
        }
        QPainterPath path;
        path.addRoundedRect(f.rect, f.radius, f.radius);
        p.fillPath(path, f.color);
    }
    for (const Label& l : labels_) {
        p.setFont(l.font);
        p.setPen(l.color);
        p.drawText(l.rect, int(l.align), l.text);
    }
    for (const Glyph& g : glyphs_) SymbolView::paint(p, g.symbol, g.points, g.color, g.rect);
}

}  // namespace tavik
