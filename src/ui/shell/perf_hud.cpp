#include "ui/shell/perf_hud.h"

#include "core/shell/shell_model.h"
#include "ui/design/os.h"

namespace tavik {

PerfHUD::PerfHUD(ShellModel& model, QWidget* parent) : QLabel(parent), model_(model) {
    setObjectName(QStringLiteral("tavik.native.perfHUD"));
    setTextFormat(Qt::PlainText);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setStyleSheet(QStringLiteral("QLabel { color: %1; background: rgba(14, 15, 17, 210); border-radius: 8px;"
                                 " padding: 6px 12px; font-family: monospace; font-size: 11px; }")
                      .arg(OS::onNightText().name()));
    PerfMetrics& m = model_.perfMetrics;
    watches_[0] = model_.perfPanelOpen.observe([this](bool) { refresh(); });
    watches_[1] = m.fps.observe([this](double) { refresh(); });
    watches_[2] = m.renderMs.observe([this](double) { refresh(); });
    watches_[3] = m.linkParked.observe([this](bool) { refresh(); });
    watches_[4] = m.framesDrawn.observe([this](int) { refresh(); });
    refresh();
}

QString PerfHUD::readout() const {
    const PerfMetrics& m = model_.perfMetrics;
    return QStringLiteral("%1 fps · %2 ms · %3 frames · link %4")
        .arg(m.fps.get(), 0, 'f', 1)
        .arg(m.renderMs.get(), 0, 'f', 1)
        .arg(m.framesDrawn.get())
        .arg(m.linkParked.get() ? QStringLiteral("parked") : QStringLiteral("running"));
}

void PerfHUD::refresh() {
    setText(readout());
    adjustSize();
    setVisible(model_.perfPanelOpen.get());
}

}  // namespace tavik
