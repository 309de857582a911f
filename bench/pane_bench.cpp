// Painting panes against painting plain shapes: 100 panes (shadow, fill and
// rim) of assorted sizes into a picture, against 100 plain filled rounded
// rectangles of the same sizes. The shadow comes from the blurred picture kept
// by the pane material, so a pane should cost little more than its fill: the
// ratio printed at the end aims at 2 or less. The two sides run in
// alternating rounds so a busy machine weighs on both alike. Run by hand,
// offscreen, from a Release build:
//   build/bench/bench_pane_bench
#include "ui/design/os.h"
#include "ui/design/pane_material.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using BenchClock = std::chrono::steady_clock;

constexpr int kPanes = 100;
constexpr int kRounds = 40;

std::vector<QRectF> paneRects() {
    std::vector<QRectF> rects;
    for (int i = 0; i < kPanes; ++i) {
        const double w = 180 + (i * 37) % 220;
        const double h = 90 + (i * 53) % 160;
        rects.emplace_back(20 + (i % 4) * 10, 20 + (i % 5) * 8, w, h);
    }
    return rects;
}

double paintSeconds(QImage& canvas, const std::vector<QRectF>& rects, bool panes) {
    const tavik::PaneMaterial material;
    const QColor fill = tavik::OS::pane().light;
    const auto start = BenchClock::now();
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    for (const QRectF& r : rects) {
        if (panes) {
            material.paintBehind(p, r, fill);
            material.paintRim(p, r);
        } else {
            QPainterPath path;
            path.addRoundedRect(r, 16, 16);
            p.fillPath(path, fill);
        }
    }
    p.end();
    return std::chrono::duration<double>(BenchClock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const std::vector<QRectF> rects = paneRects();
    QImage canvas(QSize(900, 900), QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(2);
    canvas.fill(tavik::OS::floor().light);
    paintSeconds(canvas, rects, true);  // the first paint blurs; that is not what is measured
    double panes = 0, plain = 0;
    for (int round = 0; round < kRounds; ++round) {
        panes += paintSeconds(canvas, rects, true);
        plain += paintSeconds(canvas, rects, false);
    }
    std::printf("100 panes:            %8.3f ms\n", panes / kRounds * 1000);
    std::printf("100 rounded fills:    %8.3f ms\n", plain / kRounds * 1000);
    std::printf("ratio panes / fills:  %8.2f (aim: at most 2)\n", panes / plain);
    std::printf("pictures kept:        %zu\n", tavik::PaneMaterial::cachedShadows());
    return 0;
}
