#include "ui/shell/shell_overlay.h"

#include "core/shell/shell_model.h"
#include "ui/shell/command_palette_view.h"

#include <QLineEdit>

namespace tavik {

ShellOverlay::ShellOverlay(ShellModel& model, const Observed<bool>& veilVisible,
                           std::function<QWidget*(QWidget*)> makeVeil, QWidget* parent)
    : PassthroughHostingView(parent), model_(model), makeVeil_(std::move(makeVeil)) {
    worldIsUp = [this] { return model_.worldOwnsWindow(); };
    claimsPoint = [this](QPoint q) { return model_.claims(q.x(), q.y()); };
    claimedRegion = [this] {
        QRegion region;
        for (const auto& [key, r] : model_.claimedRects()) {
            region += QRect(int(r.x), int(r.y), int(r.width), int(r.height));
        }
        return region;
    };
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
    veilWatch_ = veilVisible.observe([this](bool visible) { showVeil(visible); });
    showVeil(veilVisible.get());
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
    if (veil_) veil_->raise();
    updateMask();
}

void ShellOverlay::resizeEvent(QResizeEvent* e) {
    PassthroughHostingView::resizeEvent(e);
    layoutChrome();
}

}  // namespace tavik
