#include "ui/design/startup_piece.h"

#include "ui/design/design_environment.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace tavik {

namespace {
StartupPiece::Reveal& reveal() {
    static StartupPiece::Reveal r;
    return r;
}
StartupPiece::CoverPainter& coverPainter() {
    static StartupPiece::CoverPainter painter;
    return painter;
}
}  // namespace

void StartupPiece::install(Reveal r) { reveal() = std::move(r); }

void StartupPiece::installPainter(CoverPainter painter) { coverPainter() = std::move(painter); }

bool StartupPiece::covered(const QWidget* w) {
    return reveal() && !DesignEnvironment::startupPieceCovered(w) && reveal()(w);
}

bool StartupPiece::paintCover(QPainter& p, const QWidget* w, const QRectF& frame, const Spec& spec) {
    if (!covered(w)) return false;
    if (coverPainter()) return coverPainter()(p, w, frame, spec);
    const double radius = spec.cornerRadius.value_or(spec.media ? std::min(frame.width(), frame.height()) / 2
                                                                : std::min(4.0, frame.height() / 2));
    QColor ink = spec.ink;
    ink.setAlphaF(ink.alphaF() * (spec.media ? 0.10f : 0.08f));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawRoundedRect(frame, radius, radius);
    p.restore();
    return true;
}

}  // namespace tavik
