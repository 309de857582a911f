// The board's frame driver on a real GL window's display link (Xvfb): an idle
// board draws no frames, a wake draws exactly the warm frames, each one a
// painted frame of the window.
#include "core/board/scene/frame_driver.h"
#include "ui/board/gl/gl_frame_link.h"

#include <QEventLoop>
#include <QOpenGLFunctions>
#include <QOpenGLWindow>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace tavik {
namespace {

class CountingWindow final : public QOpenGLWindow {
public:
    int paints = 0;

protected:
    void paintGL() override {
        ++paints;
        context()->functions()->glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        context()->functions()->glClear(GL_COLOR_BUFFER_BIT);
    }
};

// Runs the event loop until `done` holds or `ms` of real time pass.
bool pumpUntil(const std::function<bool()>& done, int ms) {
    if (done()) return true;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    poll.start();
    loop.exec();
    return done();
}

TEST(GLFrameLinkTest, AnIdleBoardDrawsNothingAndAWakeDrawsTheWarmFramesOnly) {
    CountingWindow window;
    window.resize(64, 64);
    window.show();
    ASSERT_TRUE(pumpUntil([&] { return window.isExposed() && window.paints > 0; }, 30000));

    auto host = std::make_shared<GLWindowFrameLinkHost>(&window);
    std::vector<int> paintsAtTick;
    FrameDriver driver(host, [&] { paintsAtTick.push_back(window.paints); });
    driver.start();
    driver.evaluate();  // no flag holds: stays parked

    // A parked driver has no link, so nothing can tick: five seconds of a
    // real display (about 300 frames under Xvfb) see none.
    pumpUntil([&] { return !paintsAtTick.empty(); }, 5000);
    EXPECT_TRUE(paintsAtTick.empty());
    EXPECT_FALSE(driver.hasLink());

    driver.setPaused(false);
    ASSERT_TRUE(pumpUntil([&] { return driver.isPaused(); }, 30000)) << paintsAtTick.size() << " frames";
    // The last frame is painted after its tick; nothing follows it.
    ASSERT_TRUE(pumpUntil([&] { return window.paints > paintsAtTick.back(); }, 30000));
    pumpUntil([] { return false; }, 300);
    ASSERT_EQ(paintsAtTick.size(), 3u);
    EXPECT_EQ(driver.framesDrawn(), 3);
    // Each tick waits for the previous frame to be painted.
    EXPECT_LT(paintsAtTick[0], paintsAtTick[1]);
    EXPECT_LT(paintsAtTick[1], paintsAtTick[2]);
}

}  // namespace
}  // namespace tavik
