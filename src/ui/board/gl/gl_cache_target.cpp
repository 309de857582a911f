#include "ui/board/gl/gl_cache_target.h"

#include "ui/board/gl/scene_device.h"

#include <cstring>

namespace tavik {

std::optional<CachePixels> readTarget(SceneDevice& device, const TextureTarget& target) {
    if (!target.framebuffer || target.width < 1 || target.height < 1) return std::nullopt;
    auto& gl = device.gl();
    CachePixels px;
    px.width = target.width;
    px.height = target.height;
    const std::size_t row = std::size_t(px.width) * 4;
    std::vector<std::uint8_t> bottomUp(row * std::size_t(px.height));
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, target.framebuffer);
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 4);
    gl.glReadPixels(0, 0, px.width, px.height, GL_BGRA, GL_UNSIGNED_BYTE, bottomUp.data());
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    if (gl.glGetError() != GL_NO_ERROR) return std::nullopt;
    // GL's first row is the bottom one; the picture's is the top.
    px.bgra.resize(bottomUp.size());
    for (int y = 0; y < px.height; ++y) {
        std::memcpy(&px.bgra[std::size_t(y) * row], &bottomUp[std::size_t(px.height - 1 - y) * row], row);
    }
    return px;
}

const TextureTarget* GLCacheTarget::texture(CacheTexture which) const {
    const TextureTarget& t = which == CacheTexture::a ? device_.connCacheTexA() : device_.connCacheTexB();
    return t.framebuffer && t.texture ? &t : nullptr;
}

std::optional<CacheTextureSize> GLCacheTarget::cacheTexture(CacheTexture which) const {
    const TextureTarget* t = texture(which);
    if (!t) return std::nullopt;
    return CacheTextureSize{t->width, t->height};
}

bool GLCacheTarget::hasCachePipeline() const { return device_.program("connCachePopPipe") != nullptr; }

bool GLCacheTarget::beginSlice(CacheTexture which, bool clear, const std::string& label) {
    const TextureTarget* t = texture(which);
    if (!t || !device_.use("connCachePopPipe")) return false;
    auto& gl = device_.gl();
    gl.glBindFramebuffer(GL_FRAMEBUFFER, t->framebuffer);
    gl.glViewport(0, 0, t->width, t->height);
    gl.glDisable(GL_SCISSOR_TEST);
    if (clear) {
        gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl.glClearColor(0, 0, 0, 0);
        gl.glClear(GL_COLOR_BUFFER_BIT);
    }
    open_ = t;
    labels_.push_back(label);
    return true;
}

void GLCacheTarget::scissor(int x, int y, int width, int height) {
    if (!open_) return;
    auto& gl = device_.gl();
    gl.glEnable(GL_SCISSOR_TEST);
    gl.glScissor(x, open_->height - y - height, width, height);
}

void GLCacheTarget::drawWires(const UniformArray& u, int vertexCount) {
    if (!open_ || vertexCount < 1 || !device_.bindVertexData("conn")) return;
    device_.use("connCachePopPipe");
    device_.setUniforms(u);
    auto& gl = device_.gl();
    gl.glBindVertexArray(device_.emptyVertexArray());
    gl.glDrawArrays(GL_TRIANGLES, 0, vertexCount);
}

void GLCacheTarget::endSlice() {
    auto& gl = device_.gl();
    gl.glDisable(GL_SCISSOR_TEST);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    open_ = nullptr;
}

std::optional<CachePixels> GLCacheTarget::readCaptured(CapturedTexture which) {
    const TextureTarget* t = which == CapturedTexture::wires ? wires_ : fx_;
    if (!t) return std::nullopt;
    return readTarget(device_, *t);
}

}  // namespace tavik
