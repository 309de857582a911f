// Board frames on GL: a generated board of 500 step-sized cards with flat
// faces and 800 wires at 1280 × 800 points, 600 frames each of a pan at
// 600 pt/s, a zoom sweep from 0.3 to 1.5 and a resting camera, with plain
// and ribbon wires, at 4 samples and at 1. A frame's time is `render`
// through `glFinish`. Prints p50, p99 and p99 against the 8.33 ms of a
// 120 Hz frame for every case, and the GPU time of each pass of the worst
// frame.
//
// Run by hand: xvfb-run -a env QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1 \
//   build-bench/bench/bench_board_gl_bench [frames]
#include "core/board/board_model.h"
#include "core/board/connector_params.h"
#include "core/board/raster_cache.h"
#include "core/board/scene/scene_content.h"
#include "core/platform/preferences.h"
#include "ui/board/gl/gl_scene_renderer.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLVersionFunctionsFactory>
#include <QSurfaceFormat>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace tavik;

namespace {

constexpr double kW = 1280;
constexpr double kH = 800;
constexpr double kFrameBudgetMs = 1000.0 / 120.0;
constexpr int kCards = 500;
constexpr int kWires = 800;

Canvas generatedBoard() {
    std::vector<Node> nodes;
    constexpr int kCols = 25;
    for (int i = 0; i < kCards; ++i) {
        Node n;
        n.id = "c" + std::to_string(i);
        n.type = "step";
        n.x = (i % kCols) * 300.0;
        n.y = (i / kCols) * 200.0;
        n.w = 220;
        n.h = 120;
        nodes.push_back(n);
    }
    std::mt19937 rng(7);
    std::vector<Edge> edges;
    for (int i = 0; i < kWires; ++i) {
        const int from = int(rng() % kCards);
        // Mostly to a near card, as flows are drawn.
        const int step = 1 + int(rng() % 3) + (rng() % 4 == 0 ? kCols : 0);
        const int to = (from + step) % kCards;
        Edge e;
        e.id = "e" + std::to_string(i);
        e.source = nodes[from].id;
        e.target = nodes[to].id;
        edges.push_back(e);
    }
    return Canvas("bench", "Bench", std::move(nodes), std::move(edges));
}

CardBitmap flatFace(int w, int h, std::uint32_t argb) {
    CardBitmap face = *CardBitmap::allocate(w, h);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(face.data() + std::size_t(y) * face.bytesPerRow());
        std::fill(row, row + w, argb);
    }
    return face;
}

struct Case {
    std::string name;
    double p50 = 0;
    double p99 = 0;
    std::map<std::string, double> worstPasses;
};

double percentile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(q * double(v.size() - 1) + 0.5))];
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 600;

    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    QOffscreenSurface surface;
    surface.setFormat(format);
    surface.create();
    QOpenGLContext context;
    context.setFormat(format);
    if (!context.create() || !context.makeCurrent(&surface)) {
        std::fprintf(stderr, "no OpenGL 3.3 context (run under xvfb-run with QT_QPA_PLATFORM=xcb)\n");
        return 1;
    }
    auto* gl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_3_Core>(&context);
    if (!gl || !gl->initializeOpenGLFunctions()) return 1;

    GLuint tex = 0, fbo = 0;
    gl->glGenTextures(1, &tex);
    gl->glBindTexture(GL_TEXTURE_2D, tex);
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, int(kW), int(kH), 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    gl->glGenFramebuffers(1, &fbo);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);

    const Canvas canvas = generatedBoard();
    Preferences defaults{"tavik.bench.board.gl"};
    ConnectorStore connector{defaults};
    std::printf("%-26s %9s %9s %9s\n", "case", "p50 ms", "p99 ms", "p99/8.33");

    std::vector<Case> cases;
    for (const int samples : {4, 1}) {
        setenv("TAVIK_MSAA", std::to_string(samples).c_str(), 1);
        std::string error;
        std::unique_ptr<GLSceneRenderer> renderer = GLSceneRenderer::create(&error);
        if (!renderer) {
            std::fprintf(stderr, "no renderer: %s\n", error.c_str());
            return 1;
        }
        renderer->setConnector(&connector);
        renderer->resize(kW, kH, 1);
        const CardBitmap face = flatFace(220, 120, 0xFF1C1F26u);
        for (const Node& n : canvas.nodes) renderer->setCardTexture(n.id, face);

        for (const bool plain : {true, false}) {
            SceneContent content(renderer->buffers(), connector);
            content.plainWires = plain;
            for (const Node& n : canvas.nodes) {
                content.cardOrder.push_back(n.id);
                content.cardGeom[n.id] = CardGeom{n.x, n.y, n.w, n.h, 1, 1};
            }
            content.rebuild(canvas);

            for (const char* motion : {"pan", "zoom", "rest"}) {
                std::vector<double> ms;
                ms.reserve(std::size_t(frames));
                double worst = -1;
                Case c;
                c.name = std::string(motion) + (plain ? " plain" : " ribbon") + " msaa" + std::to_string(samples);
                // Two unmeasured frames first: the driver finishes compiling
                // programs and its first timer readings are not to be trusted.
                for (int f = -2; f < frames; ++f) {
                    const double t = std::max(f, 0) / 120.0;
                    FrameArgs a;
                    a.viewport = {float(kW), float(kH)};
                    a.backing = 1;
                    a.elapsed = float(t);
                    a.scale = 1;
                    if (std::string(motion) == "pan") {
                        a.pan = {float(-600.0 * t), float(-150.0 * t)};
                    } else if (std::string(motion) == "zoom") {
                        a.scale = float(0.3 * std::pow(1.5 / 0.3, double(std::max(f, 0)) / (frames - 1)));
                        a.pan = {float(kW / 2 - 3500 * a.scale), float(kH / 2 - 2000 * a.scale)};
                    } else {
                        a.pan = {-2000, -1200};
                    }
                    const auto t0 = std::chrono::steady_clock::now();
                    renderer->render(content, a, fbo);
                    gl->glFinish();
                    const double took =
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
                    renderer->collectGpuTimes(true);
                    if (f < 0) continue;
                    ms.push_back(took);
                    if (took > worst) {
                        worst = took;
                        c.worstPasses = renderer->gpuPassMs();
                    }
                }
                c.p50 = percentile(ms, 0.5);
                c.p99 = percentile(ms, 0.99);
                std::printf("%-26s %9.2f %9.2f %9.2f\n", c.name.c_str(), c.p50, c.p99, c.p99 / kFrameBudgetMs);
                std::fflush(stdout);
                cases.push_back(std::move(c));
            }
        }
    }

    const auto worst =
        std::max_element(cases.begin(), cases.end(), [](const Case& a, const Case& b) { return a.p99 < b.p99; });
    std::printf("\nGPU ms per pass of the worst frame:\n");
    for (const Case& c : cases) {
        std::printf("%-26s", c.name.c_str());
        for (const auto& [pass, ms] : c.worstPasses) std::printf(" %s %.2f", pass.c_str(), ms);
        std::printf("%s\n", &c == &*worst ? "   <- worst p99" : "");
    }
    gl->glDeleteFramebuffers(1, &fbo);
    gl->glDeleteTextures(1, &tex);
    return 0;
}
