#include "core/board/scene/wire_tiles.h"

#include <algorithm>
#include <cmath>

namespace tavik {

namespace {

constexpr double kMinBucketScale = 0.02;

}  // namespace

int wireTileBucket(double scale) {
    // Computed in float so a scale just above a bucket's zoom (as the view's
    // float camera gives it) lands in the bucket above, never below.
    const float s = float(std::max(scale, kMinBucketScale));
    if (!std::isfinite(s)) return 0;
    return int(std::ceil(2.0f * std::log2(s)));
}

double wireTileZoom(int b) { return std::pow(2.0, double(b) / 2.0); }

double wireTileSide(int b, double backing) {
    return double(kWireTilePixels) / (wireTileZoom(b) * std::max(backing, 0.5));
}

std::optional<std::vector<WCKey>> WireTileCache::cells(int b, const WireTileScene& scene,
                                                       const WireTileFrame& frame) const {
    const double g = wireTileSide(b, backing_);
    if (!(g > 0) || !(frame.scale > 0)) return std::nullopt;
    const double x0 = (0 - frame.panX) / frame.scale;
    const double x1 = (frame.viewportW - frame.panX) / frame.scale;
    const double y0 = (0 - frame.panY) / frame.scale;
    const double y1 = (frame.viewportH - frame.panY) / frame.scale;
    const double cx0 = std::floor(x0 / g), cx1 = std::floor(x1 / g);
    const double cy0 = std::floor(y0 / g), cy1 = std::floor(y1 / g);
    // Cells far past what an int names (a camera at a nonsense place) give
    // no tiles rather than a wrapped grid.
    constexpr double kMaxCell = 1 << 30;
    for (const double c : {cx0, cx1, cy0, cy1}) {
        if (!(std::abs(c) < kMaxCell)) return std::nullopt;
    }
    const double cols = cx1 - cx0 + 1;
    const double rows = cy1 - cy0 + 1;
    if (cols < 1 || rows < 1 || cols * rows > kMaxWireTileCells) return std::nullopt;

    std::vector<WCKey> out;
    out.reserve(std::size_t(cols * rows));
    for (int y = int(cy0); y <= int(cy1); ++y) {
        for (int x = int(cx0); x <= int(cx1); ++x) {
            if (scene.connWorldValid) {
                const double left = x * g, right = (x + 1) * g;
                const double top = y * g, bottom = (y + 1) * g;
                if (right < scene.connWorldMin[0] || left > scene.connWorldMax[0] || bottom < scene.connWorldMin[1] ||
                    top > scene.connWorldMax[1]) {
                    continue;
                }
            }
            out.push_back(WCKey{b, x, y});
        }
    }
    return out;
}

UniformArray wireTileUniforms(const UniformArray& u, const WCKey& key, double backing) {
    const double s = wireTileZoom(key.b);
    const double g = wireTileSide(key.b, backing);
    UniformArray copy = u;
    copy[0] = float(-(key.x * g) * s);
    copy[1] = float(-(key.y * g) * s);
    copy[2] = float(kWireTilePixels / backing);
    copy[3] = copy[2];
    copy[4] = float(s);
    copy[6] = float(backing);
    copy[137] = 0;
    return copy;
}

std::optional<std::vector<ServedTile>> WireTileCache::update(const WireTileScene& scene, const WireTileFrame& frame,
                                                             int budget, WireTileSink& sink) {
    if (!scene.worldCacheOn || scene.plainWires || !frame.statics || !scene.hasConnBuffer || scene.connCount < 1) {
        return std::nullopt;
    }

    const float backing = float(frame.backing);
    if (!(gen_ == scene.connContentGen && params_ && *params_ == scene.params && hl_ == frame.hlNow &&
          float(backing_) == backing)) {
        clear(sink);
        gen_ = scene.connContentGen;
        params_ = scene.params;
        hl_ = frame.hlNow;
        backing_ = backing;
    }

    const int b = wireTileBucket(frame.scale);

    if (const auto wanted = cells(b, scene, frame)) {
        int rendered = 0;
        for (const WCKey& key : *wanted) {
            if (tiles_.count(key) != 0) continue;
            if (rendered >= budget) break;
            const std::optional<WireTileId> tile = sink.renderTile(key, wireTileUniforms(scene.u, key, backing_));
            if (!tile) continue;  // tried again on a later frame
            tiles_.emplace(key, *tile);
            ++renders;
            ++rendered;
        }
    }

    std::optional<std::vector<ServedTile>> served;
    int servedBucket = b;
    for (const int candidate : {b, b + 1, b - 1}) {
        const auto list = cells(candidate, scene, frame);
        if (!list) continue;
        std::vector<ServedTile> set;
        set.reserve(list->size());
        bool complete = true;
        for (const WCKey& key : *list) {
            const auto it = tiles_.find(key);
            if (it == tiles_.end()) {
                complete = false;
                break;
            }
            set.push_back(ServedTile{key, it->second});
        }
        if (!complete) continue;
        served = std::move(set);
        servedBucket = candidate;
        break;
    }

    if (tiles_.size() > kWireTileTrimAbove) {
        for (auto it = tiles_.begin(); it != tiles_.end();) {
            const int kb = it->first.b;
            if (kb == b || kb == b + 1 || kb == b - 1 || (served && kb == servedBucket)) {
                ++it;
            } else {
                sink.releaseTile(it->second);
                it = tiles_.erase(it);
            }
        }
    }

    if (!served) {
        ++misses;
        return std::nullopt;
    }
    if (servedBucket != b) ++stale;
    servedB = servedBucket;
    ++hits;
    return served;
}

void WireTileCache::clear(WireTileSink& sink) {
    for (const auto& [key, tile] : tiles_) sink.releaseTile(tile);
    tiles_.clear();
}

std::optional<ConnReplayValues> connCacheReplayParams(const ConnCacheState& st, const ConnReplayScene& scene,
                                                      const WireTileFrame& frame, bool moving) {
    if (!frame.statics || !st.connCacheValid || st.connCacheGen != scene.connContentGen ||
        st.connCacheHL != frame.hlNow) {
        return std::nullopt;
    }
    if (!st.connCacheParams || !(*st.connCacheParams == scene.params)) return std::nullopt;
    if (!scene.frontTextureExists || !scene.replayPipelineExists) return std::nullopt;

    const float scale = float(frame.scale);
    const float r = st.connCacheScale / std::max(scale, 0.0001f);
    if (scene.connCacheMinify) {
        if (!(r >= 0.999f)) return std::nullopt;
    } else if (st.connCacheScale != scale) {
        return std::nullopt;
    }

    const float margin = float(kConnCacheMargin);
    const float w = float(frame.viewportW);
    const float h = float(frame.viewportH);
    const float ox = st.connCachePan[0] + margin - r * float(frame.panX);
    const float oy = st.connCachePan[1] + margin - r * float(frame.panY);
    if (!(ox >= 0) || !(oy >= 0) || r * w + ox > w + 2 * margin || r * h + oy > h + 2 * margin) return std::nullopt;

    if (!moving) {
        // At rest only the exact picture will do: a replay a fraction of a
        // pixel off would show as a blur on the still wires.
        if (!scene.connRestReplay || float(frame.panX) != st.connCachePan[0] ||
            float(frame.panY) != st.connCachePan[1] || r != 1.0f) {
            return std::nullopt;
        }
    }
    return ConnReplayValues{float(frame.backing), ox, oy, w + 2 * margin, h + 2 * margin, r};
}

}  // namespace tavik
