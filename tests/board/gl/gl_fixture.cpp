#include "board/gl/gl_fixture.h"

#include "support/qt/qt_application.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLVersionFunctionsFactory>
#include <QSurfaceFormat>

#include <dlfcn.h>
#include <link.h>

#include <memory>
#include <string>
#include <vector>

namespace tavik::test {
namespace {

struct GLState {
    std::unique_ptr<QOffscreenSurface> surface;
    std::unique_ptr<QOpenGLContext> context;
    QOpenGLFunctions_3_3_Core* gl = nullptr;
    std::string failure;
};

GLState& state() {
    static GLState s;
    return s;
}

// Marks every loaded DRI driver as never to be unloaded.
void pinGLDrivers() {
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            if (name.size() > 7 && name.compare(name.size() - 7, 7, "_dri.so") == 0)
                static_cast<std::vector<std::string>*>(out)->push_back(name);
            return 0;
        },
        &drivers);
    for (const std::string& path : drivers)
        if (void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(handle);
}

// The application, then the context; the context goes first at the end.
class GLEnvironment : public QtApplication {
public:
    GLEnvironment() : QtApplication("tests_board_gl") {}

    void SetUp() override {
        QtApplication::SetUp();
        QSurfaceFormat format;
        format.setVersion(3, 3);
        format.setProfile(QSurfaceFormat::CoreProfile);
        format.setRenderableType(QSurfaceFormat::OpenGL);
        GLState& s = state();
        s.surface = std::make_unique<QOffscreenSurface>();
        s.surface->setFormat(format);
        s.surface->create();
        s.context = std::make_unique<QOpenGLContext>();
        s.context->setFormat(format);
        if (!s.context->create() || !s.context->makeCurrent(s.surface.get())) {
            s.failure = "no OpenGL context (run under xvfb-run with QT_QPA_PLATFORM=xcb)";
            return;
        }
        const QSurfaceFormat got = s.context->format();
        if (got.version() < qMakePair(3, 3)) {
            s.failure = "the context is older than OpenGL 3.3";
            return;
        }
        s.gl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_3_Core>(s.context.get());
        if (!s.gl || !s.gl->initializeOpenGLFunctions()) s.failure = "no OpenGL 3.3 core functions";
        // The GL driver stays loaded to the end: unloaded with the display,
        // its globals would vanish and what they still hold would read as
        // leaks of this process.
        pinGLDrivers();
    }

    void TearDown() override {
        GLState& s = state();
        if (s.context) s.context->makeCurrent(s.surface.get());
        s.context.reset();
        s.surface.reset();
        QtApplication::TearDown();
    }
};

const auto* registered = ::testing::AddGlobalTestEnvironment(new GLEnvironment);

}  // namespace

void GLTest::SetUp() {
    GLState& s = state();
    ASSERT_TRUE(s.failure.empty()) << s.failure;
    ASSERT_TRUE(s.context && s.context->makeCurrent(s.surface.get()));
    while (s.gl->glGetError() != GL_NO_ERROR) {}
}

void GLTest::TearDown() {
    GLState& s = state();
    if (!s.gl) return;
    EXPECT_EQ(s.gl->glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "a GL call failed during the test";
}

QOpenGLContext* GLTest::context() { return state().context.get(); }
QOpenGLFunctions_3_3_Core& GLTest::gl() { return *state().gl; }

QImage GLTest::readPixels(GLuint framebuffer, int x, int y, int w, int h) {
    auto& f = gl();
    GLint previous = 0;
    f.glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    f.glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    GLint viewport[4] = {};
    GLint height = 0;
    if (framebuffer == 0) {
        f.glGetIntegerv(GL_VIEWPORT, viewport);
        height = viewport[3];
    } else {
        GLint type = 0;
        f.glGetFramebufferAttachmentParameteriv(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                                GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
        GLint name = 0;
        f.glGetFramebufferAttachmentParameteriv(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                                GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
        if (type == GL_TEXTURE) {
            GLint bound = 0;
            f.glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
            f.glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(name));
            f.glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
            f.glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
        } else {
            GLint bound = 0;
            f.glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
            f.glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(name));
            f.glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
            f.glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(bound));
        }
    }
    QImage image(w, h, QImage::Format_RGBA8888_Premultiplied);
    f.glPixelStorei(GL_PACK_ALIGNMENT, 4);
    f.glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    // GL counts rows from the bottom: the image's top row y is GL row
    // height − y − h … height − y − 1, read bottom-up and flipped.
    f.glReadPixels(x, height - y - h, w, h, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
    f.glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    return image.mirrored(false, true).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage GLTest::readTexture(GLuint texture, int w, int h) {
    auto& f = gl();
    GLuint fbo = 0;
    f.glGenFramebuffers(1, &fbo);
    f.glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    f.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    QImage image = readPixels(fbo, 0, 0, w, h);
    f.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    f.glDeleteFramebuffers(1, &fbo);
    return image;
}

}  // namespace tavik::test
