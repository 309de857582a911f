#pragma once
// A current OpenGL 3.3 core context for the board's GL tests. One context on
// an offscreen surface serves the whole executable (made once with the
// application, gone before it); each test starts with it current and ends
// with the GL error flag clear.
#include <gtest/gtest.h>
#include <QImage>
#include <QOpenGLFunctions_3_3_Core>

class QOpenGLContext;

namespace tavik::test {

class GLTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static QOpenGLContext* context();
    static QOpenGLFunctions_3_3_Core& gl();

    // The pixels of `framebuffer` (0: the surface's) in the rectangle at
    // (x, y) of w × h, x and y counted from the top-left like an image; rows
    // come back top row first, as a premultiplied ARGB32 image.
    static QImage readPixels(GLuint framebuffer, int x, int y, int w, int h);
    // The same for a whole texture's level 0 (its own framebuffer is made
    // for the read).
    static QImage readTexture(GLuint texture, int w, int h);
};

}  // namespace tavik::test
