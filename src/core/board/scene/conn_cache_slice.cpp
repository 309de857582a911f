#include "core/board/scene/conn_cache_slice.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

namespace tavik {

namespace {

// Past this camera speed (points per frame) a build would chase a moving
// picture; the wires are drawn live instead.
constexpr float kConnMaxBuildSpeed = 38.4f;
// While moving (or just stopped) a cache this close to the camera still
// covers the viewport, since it carries a 384-point margin.
constexpr double kConnNearPan = 134.4;
// Still frames after which only a cache at exactly this pan will do.
constexpr int kConnSettledFrames = 6;
constexpr int kConnCountCap = 1000;

bool readablePixels(const std::optional<CachePixels>& px) {
    return px && px->width > 0 && px->height > 0 &&
           px->bgra.size() >= std::size_t(px->width) * std::size_t(px->height) * 4;
}

}  // namespace

UniformArray connCacheUniforms(const UniformArray& u, std::array<float, 2> pan, float scale, double viewportW,
                               double viewportH) {
    UniformArray copy = u;
    copy[0] = float(pan[0] + kConnCacheMargin);
    copy[1] = float(pan[1] + kConnCacheMargin);
    copy[2] = float(viewportW + 2 * kConnCacheMargin);
    copy[3] = float(viewportH + 2 * kConnCacheMargin);
    copy[4] = scale;
    // The heartbeat is drawn live over the cache, never baked into it.
    copy[137] = 0;
    return copy;
}

void buildConnCacheSlice(ConnCacheState& st, const ConnCacheScene& scene, const ConnCacheFrame& frame,
                         CacheSliceTarget& target) {
    if (frame.moving) {
        st.connRestStillFrames = 0;
    } else if (st.connRestStillFrames < kConnCountCap) {
        ++st.connRestStillFrames;
    }

    double panX = frame.panX;
    double panY = frame.panY;
    double scale = frame.scale;
    bool moving = frame.moving;
    bool zoomMoving = frame.zoomMoving;
    float speed = frame.speedPtPerFrame;
    if (st.connCachePrebuild) {
        panX = st.connCachePrebuild->pan[0];
        panY = st.connCachePrebuild->pan[1];
        scale = st.connCachePrebuild->scale;
        moving = false;
        zoomMoving = false;
        speed = 0;
    }

    const CacheTexture back = st.connCacheFrontIsA ? CacheTexture::b : CacheTexture::a;
    const std::optional<CacheTextureSize> texture = target.cacheTexture(back);
    if (!frame.statics || scene.plainWires || !target.hasCachePipeline() || !scene.hasConnBuffer ||
        scene.connCount < 1 || !texture) {
        st.connCacheBuild.reset();
        return;
    }

    const float fscale = float(scale);
    if (st.connCacheBuild) {
        const ConnCacheBuild& b = *st.connCacheBuild;
        if (b.gen != scene.connContentGen || b.scale != fscale || b.hl != frame.hlNow || !st.connCacheBuildParams ||
            !(*st.connCacheBuildParams == scene.params)) {
            st.connCacheBuild.reset();
        }
    }

    // The content counts as stable from the third call that sees the same
    // generation: the first sees it change, the second starts the count.
    bool stable = false;
    if (scene.connContentGen == st.connLastSeenGen) {
        stable = st.connGenStableFrames > 0;
        if (st.connGenStableFrames < kConnCountCap) ++st.connGenStableFrames;
    } else {
        st.connLastSeenGen = scene.connContentGen;
        st.connGenStableFrames = 0;
    }

    // A speed that is not a number is taken as fast.
    if (!(speed * 10 <= kConnMaxBuildSpeed * 10) || zoomMoving) {
        st.connCacheBuild.reset();
        return;
    }

    if (!st.connCacheBuild) {
        if (!stable) return;
        const std::array<float, 2> pan{float(panX), float(panY)};
        bool near;
        if (moving || st.connRestStillFrames < kConnSettledFrames) {
            near = std::abs(double(pan[0]) - st.connCachePan[0]) <= kConnNearPan &&
                   std::abs(double(pan[1]) - st.connCachePan[1]) <= kConnNearPan;
        } else {
            near = pan == st.connCachePan;
        }
        const bool current = st.connCacheValid && st.connCacheGen == scene.connContentGen &&
                             st.connCacheScale == fscale && st.connCacheHL == frame.hlNow && st.connCacheParams &&
                             *st.connCacheParams == scene.params;
        if (current && near) return;
        st.connCacheBuild =
            ConnCacheBuild{.nextSlice = 0, .pan = pan, .scale = fscale, .gen = scene.connContentGen, .hl = frame.hlNow};
        st.connCacheBuildParams = scene.params;
    }

    ConnCacheBuild& build = *st.connCacheBuild;
    const UniformArray u = connCacheUniforms(scene.u, build.pan, build.scale, frame.viewportW, frame.viewportH);
    // After a live frame the whole picture is wanted now; otherwise one slice
    // a frame keeps each frame's cost small.
    const int last = st.connLastFrameLive ? kConnCacheSlices - 1 : std::min(build.nextSlice, kConnCacheSlices - 1);
    const int sliceHeight = texture->height > 0 ? (texture->height + kConnCacheSlices - 1) / kConnCacheSlices : 0;

    for (int i = std::max(build.nextSlice, 0); i <= last; ++i) {
        const int top = i * sliceHeight;
        const int height = std::min(texture->height - top, sliceHeight);
        if (height < 1) {
            st.connCacheBuild.reset();
            return;
        }
        if (!target.beginSlice(back, i == 0, "conn.cache.slice" + std::to_string(i))) {
            build.nextSlice = i;
            return;
        }
        target.scissor(0, top, texture->width, height);
        target.drawWires(u, scene.connCount);
        target.endSlice();
        st.connSlicedThisFrame = true;

        if (i == kConnCacheSlices - 1) {
            st.connCacheFrontIsA = !st.connCacheFrontIsA;
            st.connCachePan = build.pan;
            st.connCacheScale = build.scale;
            st.connCacheGen = build.gen;
            st.connCacheHL = build.hl;
            st.connCacheParams = scene.params;
            st.connCacheValid = true;
            st.connCacheBuild.reset();
            st.connCachePrebuild.reset();
            ++st.connBuildsDone;
            return;
        }
        build.nextSlice = i + 1;
    }
}

std::optional<CachePixels> compositeFreeze(CacheSliceTarget& target) {
    std::optional<CachePixels> wires = target.readCaptured(CapturedTexture::wires);
    if (!readablePixels(wires)) return std::nullopt;
    // The wires are read as an opaque picture: their alpha is not used.
    CachePixels out = std::move(*wires);
    const std::size_t pixels = std::size_t(out.width) * std::size_t(out.height);
    out.bgra.resize(pixels * 4);
    for (std::size_t i = 0; i < pixels; ++i) out.bgra[i * 4 + 3] = 255;

    const std::optional<CachePixels> fx = target.readCaptured(CapturedTexture::fx);
    if (!readablePixels(fx)) return out;
    // The effects (premultiplied) are drawn over the wires filling the whole
    // picture; a capture of another size is sampled to fit.
    for (int y = 0; y < out.height; ++y) {
        const int fy = int(std::int64_t(y) * fx->height / out.height);
        for (int x = 0; x < out.width; ++x) {
            const int fxX = int(std::int64_t(x) * fx->width / out.width);
            const std::uint8_t* src = &fx->bgra[(std::size_t(fy) * fx->width + fxX) * 4];
            std::uint8_t* dst = &out.bgra[(std::size_t(y) * out.width + x) * 4];
            const unsigned keep = 255u - src[3];
            for (int c = 0; c < 3; ++c) {
                const unsigned v = src[c] + (dst[c] * keep + 127u) / 255u;
                dst[c] = std::uint8_t(std::min(v, 255u));
            }
            dst[3] = 255;
        }
    }
    return out;
}

}  // namespace tavik
