// The board's GL device on a real GL 3.3 core context (llvmpipe under Xvfb).
#include "board/gl/gl_fixture.h"

#include "core/board/raster_cache.h"
#include "core/health/health_log.h"
#include "ui/board/gl/scene_device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace tavik {
namespace {

// Sets "TAVIK_MSAA" (or removes it) for one scope.
class MsaaEnv {
public:
    explicit MsaaEnv(const char* value) {
        if (value)
            setenv("TAVIK_MSAA", value, 1);
        else
            unsetenv("TAVIK_MSAA");
    }
    ~MsaaEnv() { unsetenv("TAVIK_MSAA"); }
};

class SceneDeviceTest : public test::GLTest {
protected:
    void SetUp() override {
        test::GLTest::SetUp();
        HealthLog::shared().resetForTesting();
    }

    std::unique_ptr<SceneDevice> makeDevice(const char* msaa = nullptr) {
        MsaaEnv env(msaa);
        std::string error;
        auto device = SceneDevice::create(&error);
        EXPECT_TRUE(device) << error;
        return device;
    }

    static int maxSamples() {
        GLint n = 0;
        gl().glGetIntegerv(GL_MAX_SAMPLES, &n);
        return n;
    }

    static int renderbufferSamples(GLuint rb) {
        GLint n = -1;
        gl().glBindRenderbuffer(GL_RENDERBUFFER, rb);
        gl().glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &n);
        gl().glBindRenderbuffer(GL_RENDERBUFFER, 0);
        return n;
    }

    static std::vector<float> floats(std::size_t n, float v = 1) { return std::vector<float>(n, v); }
};

TEST_F(SceneDeviceTest, EveryProgramOfThePipelineTableCompilesAndLinks) {
    auto device = makeDevice();
    ASSERT_TRUE(device);
    EXPECT_EQ(pipelineTable().size(), 20u);
    for (const PipelineSpec& spec : pipelineTable()) {
        EXPECT_TRUE(device->program(spec.name)) << spec.name;
        EXPECT_TRUE(device->use(spec.name)) << spec.name;
    }
    EXPECT_FALSE(device->program("noSuchPipe"));
}

TEST_F(SceneDeviceTest, EveryProgramDrawsIntoItsKindOfTargetWithoutAGLError) {
    auto device = makeDevice();
    ASSERT_TRUE(device);
    ASSERT_TRUE(device->resize(32, 32, 1));
    ASSERT_TRUE(device->makeBuffer(floats(18 * 6, 0.5f), "any"));
    ASSERT_TRUE(device->makeBuffer(floats(6 * 4, 0.5f), "contacts"));
    auto face = CardBitmap::allocate(4, 4);
    ASSERT_TRUE(face);
    auto texture = device->makeTexture(*face);
    ASSERT_TRUE(texture);
    UniformArray u{};
    u[2] = u[3] = 32, u[4] = u[6] = 1, u[26] = 1, u[191] = 9;
    device->setUniforms(u);
    const float quad[30] = {0, 0, 0, 0, 1, 8, 0, 1, 0, 1, 0, 8, 0, 1, 1, 8, 0, 1, 0, 1, 8, 8, 1, 1, 1, 0, 8, 0, 1, 1};
    const float replay[6] = {1, 384, 384, 800, 800, 1};
    auto& f = gl();
    for (const PipelineSpec& spec : pipelineTable()) {
        SCOPED_TRACE(spec.name);
        const GLuint target = spec.multisampled                      ? device->fxMSAA().framebuffer
                              : spec.format == TargetFormat::rgba16f ? device->bloomA().framebuffer
                                                                     : device->fxTex().framebuffer;
        f.glBindFramebuffer(GL_FRAMEBUFFER, target);
        f.glViewport(0, 0, 32, 32);
        ASSERT_TRUE(device->use(spec.name));
        device->useDepth(spec.depth ? DepthState::lit : DepthState::none);
        device->bindVertexData("any");
        device->bindRimContacts("contacts");
        device->bindTexture(texture->id);
        device->setFloats("quad", quad, 30);
        device->setFloats("replay", replay, 6);
        f.glDrawArrays(GL_TRIANGLES, 0, 6);
        EXPECT_EQ(f.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    f.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    f.glFinish();
}

TEST_F(SceneDeviceTest, TheSampleCountVariableParsesAsADecimalIntegerElseFour) {
    const std::pair<const char*, int> cases[] = {
        {nullptr, 4}, {"", 4},  {"abc", 4}, {"+", 4},   {"-", 4},   {"4x", 4},
        {" 2", 4},    {"2", 2}, {"+8", 8},  {"-3", -3}, {"007", 7}, {"99999999999999999999", 4},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(requestedSampleCount(value), expected) << (value ? value : "(unset)");
}

TEST_F(SceneDeviceTest, ACountTheDeviceCannotRenderWithIsClampedWithANote) {
    struct Case {
        int requested;
        int max;
        int samples;
    };
    const Case cases[] = {{4, 8, 4}, {1, 8, 1}, {0, 8, 1}, {-3, 8, 1}, {3, 8, 2}, {6, 8, 4}, {64, 8, 8}, {16, 4, 4}};
    for (const Case& c : cases) {
        const SampleChoice choice = supportedSampleCount(c.requested, c.max);
        EXPECT_EQ(choice.samples, c.samples) << c.requested << " of " << c.max;
        EXPECT_EQ(choice.note.empty(), c.requested == c.samples) << c.requested;
    }
}

TEST_F(SceneDeviceTest, TheDeviceRendersWithTheCountFromTheEnvironment) {
    const int max = maxSamples();
    ASSERT_GE(max, 2);
    struct Case {
        const char* env;
        bool noted;
    };
    const Case cases[] = {{nullptr, false}, {"letters", false}, {"2", false}, {"0", true}, {"3", true}, {"64", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.env ? c.env : "(unset)");
        HealthLog::shared().resetForTesting();
        auto device = makeDevice(c.env);
        ASSERT_TRUE(device);
        const int samples = device->sampleCount();
        EXPECT_TRUE(samples >= 1 && samples <= max && (samples & (samples - 1)) == 0) << samples;
        if (c.env && std::string(c.env) == "2") EXPECT_EQ(samples, 2);
        if (!c.env) EXPECT_EQ(samples, std::min(4, max));
        EXPECT_EQ(HealthLog::shared().entries().empty(), !c.noted);
        ASSERT_TRUE(device->resize(8, 8, 1));
        // The targets really carry that many samples (GL may round up).
        EXPECT_GE(renderbufferSamples(device->wiresMSAA().colour), samples > 1 ? samples : 0);
        EXPECT_GE(renderbufferSamples(device->fxMSAA().depth), samples > 1 ? samples : 0);
    }
}

TEST_F(SceneDeviceTest, TargetsAreSizedToTheViewInPixels) {
    auto device = makeDevice();
    ASSERT_TRUE(device);
    struct Case {
        double w, h, backing;
        int pw, ph, bloomW, bloomH, margin;
    };
    const Case cases[] = {
        {0, 10, 1, 1, 10, 1, 2, 384},             // zero width: one pixel wide
        {3, 3, 1, 3, 3, 1, 1, 384},               // at most 3 px: bloom of 1
        {500, 300, 2, 1000, 600, 250, 150, 768},  // a quarter of the pixels; margin in pixels
        {100.4, 50.6, 1, 100, 51, 25, 12, 384},   // rounded to the nearest pixel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << "@" << c.backing);
        ASSERT_TRUE(device->resize(c.w, c.h, c.backing));
        EXPECT_EQ(device->pixelWidth(), c.pw);
        EXPECT_EQ(device->pixelHeight(), c.ph);
        EXPECT_NE(device->wiresMSAA().framebuffer, 0u);
        EXPECT_NE(device->fxMSAA().depth, 0u);
        for (const TextureTarget* t : {&device->sceneTex(), &device->fxTex()}) {
            EXPECT_NE(t->texture, 0u);
            EXPECT_EQ(t->width, c.pw);
            EXPECT_EQ(t->height, c.ph);
        }
        for (const TextureTarget* t : {&device->bloomA(), &device->bloomB()}) {
            EXPECT_EQ(t->width, c.bloomW);
            EXPECT_EQ(t->height, c.bloomH);
        }
        for (const TextureTarget* t : {&device->connCacheTexA(), &device->connCacheTexB()}) {
            EXPECT_EQ(t->width, c.pw + 2 * c.margin);
            EXPECT_EQ(t->height, c.ph + 2 * c.margin);
        }
    }
}

TEST_F(SceneDeviceTest, TheSamePixelSizeRemakesNothing) {
    auto device = makeDevice();
    ASSERT_TRUE(device);
    ASSERT_TRUE(device->resize(200, 100, 1));
    const GLuint scene = device->sceneTex().texture;
    const int made = device->targetGenerations();
    EXPECT_FALSE(device->resize(200, 100, 1));
    EXPECT_FALSE(device->resize(100, 50, 2));  // same pixels at another backing
    EXPECT_EQ(device->targetGenerations(), made);
    EXPECT_EQ(device->sceneTex().texture, scene);
    EXPECT_TRUE(device->resize(201, 100, 1));
    EXPECT_EQ(device->targetGenerations(), made + 1);
}

TEST_F(SceneDeviceTest, ADrawLandsWhereTheBoardPointIsCountedFromTheTop) {
    auto device = makeDevice();
    ASSERT_TRUE(device);
    ASSERT_TRUE(device->resize(64, 32, 1));
    // A flat wire band over board (0, 0)…(16, 8) in opaque red.
    std::vector<float> quad;
    const float corners[6][2] = {{0, 0}, {16, 0}, {0, 8}, {16, 0}, {16, 8}, {0, 8}};
    for (const auto& p : corners) quad.insert(quad.end(), {p[0], p[1], 0, 0, 0, 1, 0, 0, 1});
    ASSERT_TRUE(device->makeBuffer(quad, "plain"));
    UniformArray u{};
    u[2] = 64, u[3] = 32, u[4] = 1, u[6] = 1, u[232] = 1;
    device->setUniforms(u);

    auto& f = gl();
    f.glBindFramebuffer(GL_FRAMEBUFFER, device->sceneTex().framebuffer);
    f.glViewport(0, 0, 64, 32);
    f.glClearColor(0, 0, 0, 0);
    f.glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_TRUE(device->use("plainPipe"));
    device->useDepth(DepthState::none);
    f.glDisable(GL_DEPTH_TEST);
    ASSERT_TRUE(device->bindVertexData("plain"));
    f.glDrawArrays(GL_TRIANGLES, 0, 6);
    f.glBindFramebuffer(GL_FRAMEBUFFER, 0);

    const QImage image = readTexture(device->sceneTex().texture, 64, 32);
    EXPECT_EQ(image.pixel(4, 2), qRgba(255, 0, 0, 255));
    EXPECT_EQ(image.pixel(4, 28), qRgba(0, 0, 0, 0));  // not mirrored to the bottom
    EXPECT_EQ(image.pixel(40, 2), qRgba(0, 0, 0, 0));
}

TEST_F(SceneDeviceTest, BuffersCycleThroughThreeSlotsAndReuseOnlyWhatTheGpuFinished) {
    auto device = makeDevice();
    ASSERT_TRUE(device);
    EXPECT_FALSE(device->makeBuffer({}, "conn"));  // takes no slot
    EXPECT_EQ(device->slot("conn"), -1);

    std::vector<GLuint> ids;
    for (int expected : {0, 1, 2}) {
        ASSERT_TRUE(device->makeBuffer(floats(18), "conn"));
        EXPECT_EQ(device->slot("conn"), expected);
        ids.push_back(device->buffer("conn")->buffer);
        device->markGpuReads();
    }
    EXPECT_FALSE(device->makeBuffer({}, "conn"));
    EXPECT_EQ(device->slot("conn"), 2);

    // The first frame is still being read: slot 0 gets a new buffer and the
    // one the GPU reads is left alone.
    bool signalled = false;
    device->setFenceProbeForTesting([&](GLsync) { return signalled; });
    ASSERT_TRUE(device->makeBuffer(floats(18), "conn"));
    EXPECT_EQ(device->slot("conn"), 0);
    EXPECT_NE(device->buffer("conn")->buffer, ids[0]);
    EXPECT_EQ(device->buffersMade(), 4);

    // Once the reads are done the slots' buffers are refilled in place.
    signalled = true;
    for (int expected : {1, 2}) {
        ASSERT_TRUE(device->makeBuffer(floats(18), "conn"));
        EXPECT_EQ(device->slot("conn"), expected);
        EXPECT_EQ(device->buffer("conn")->buffer, ids[static_cast<std::size_t>(expected)]);
    }
    EXPECT_EQ(device->buffersMade(), 4);
}

TEST_F(SceneDeviceTest, ARealFenceLetsSteadyFramesMakeNoNewBuffers) {
    auto device = makeDevice();
    ASSERT_TRUE(device);
    const std::pair<const char*, std::size_t> keys[] = {{"conn", 18 * 60}, {"silhouette", 8 * 6}, {"rim", 12 * 30}};
    auto frame = [&](float grow) {
        for (const auto& [key, n] : keys) ASSERT_TRUE(device->makeBuffer(floats(std::size_t(n * grow)), key));
        device->markGpuReads();
        gl().glFinish();  // the frame's reads are done
    };
    for (int i = 0; i < 3; ++i) frame(1);
    const int warm = device->buffersMade();
    EXPECT_EQ(warm, 9);
    for (int i = 0; i < 12; ++i) frame(i % 2 ? 1.4f : 1.0f);  // growth within the headroom
    EXPECT_EQ(device->buffersMade(), warm);
    frame(2);  // past the headroom: that slot grows
    EXPECT_EQ(device->buffersMade(), warm + 3);

    device->clearPool();
    EXPECT_EQ(device->slot("conn"), -1);
    EXPECT_FALSE(device->buffer("conn"));
}

TEST_F(SceneDeviceTest, CardFacesUploadAsBgraWithAFullMipChain) {
    auto device = makeDevice();
    ASSERT_TRUE(device);
    EXPECT_FALSE(device->makeTexture(CardBitmap{}));

    auto one = CardBitmap::allocate(1, 1);
    ASSERT_TRUE(one);
    auto tiny = device->makeTexture(*one);
    ASSERT_TRUE(tiny);
    EXPECT_EQ(tiny->levels, 1);

    auto face = CardBitmap::allocate(64, 32);
    ASSERT_TRUE(face);
    // Top row opaque blue, the rest half-transparent premultiplied green.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            auto* px = reinterpret_cast<std::uint32_t*>(face->data() + y * face->bytesPerRow()) + x;
            *px = y == 0 ? 0xFF0000FFu : 0x80008000u;
        }
    auto texture = device->makeTexture(*face);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->levels, 7);
    GLint maxLevel = 0;
    gl().glBindTexture(GL_TEXTURE_2D, texture->id);
    gl().glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
    GLint lastWidth = 0;
    gl().glGetTexLevelParameteriv(GL_TEXTURE_2D, 6, GL_TEXTURE_WIDTH, &lastWidth);
    gl().glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(maxLevel, 6);
    EXPECT_EQ(lastWidth, 1);

    // GL keeps the first row of memory as row 0; the fixture's read puts it
    // at the image's bottom, so the face's top row is the image's last.
    const QImage image = readTexture(texture->id, 64, 32);
    EXPECT_EQ(image.pixel(10, 31), 0xFF0000FFu);
    EXPECT_EQ(image.pixel(10, 5), 0x80008000u);
}

}  // namespace
}  // namespace tavik
