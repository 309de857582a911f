#pragma once
// The wire cache's drawing side on GL: slices of the back cache texture drawn
// with the cache-population program, and the read-back of a captured frame.
//
// GL counts window rows from the bottom while the cache builder counts slices
// from the top, and the scene's programs put the board's top at the top row
// of a target (the highest GL row); scissor rectangles are turned over here.
// `glClear` obeys the scissor, so a clearing slice clears with the scissor
// off: the whole texture, or wires of an older picture would stay as ghosts.
#include "core/board/scene/cache_slice_target.h"

#include <string>
#include <utility>
#include <vector>

namespace tavik {

class SceneDevice;
struct TextureTarget;

class GLCacheTarget final : public CacheSliceTarget {
public:
    explicit GLCacheTarget(SceneDevice& device) : device_(device) {}

    // The two textures of the latest capture, or null; read by `readCaptured`.
    void setCaptured(const TextureTarget* wires, const TextureTarget* fx) {
        wires_ = wires;
        fx_ = fx;
    }

    std::optional<CacheTextureSize> cacheTexture(CacheTexture which) const override;
    bool hasCachePipeline() const override;
    bool beginSlice(CacheTexture which, bool clear, const std::string& label) override;
    void scissor(int x, int y, int width, int height) override;
    void drawWires(const UniformArray& u, int vertexCount) override;
    void endSlice() override;
    std::optional<CachePixels> readCaptured(CapturedTexture which) override;

    // The labels of the slices drawn since the last `takeLabels` (diagnostics).
    std::vector<std::string> takeLabels() { return std::exchange(labels_, {}); }

private:
    const TextureTarget* texture(CacheTexture which) const;

    SceneDevice& device_;
    const TextureTarget* open_ = nullptr;
    const TextureTarget* wires_ = nullptr;
    const TextureTarget* fx_ = nullptr;
    std::vector<std::string> labels_;
};

// Reads a single-sample texture target back as top-down BGRA; none when it is
// missing or empty.
std::optional<CachePixels> readTarget(SceneDevice& device, const TextureTarget& target);

}  // namespace tavik
