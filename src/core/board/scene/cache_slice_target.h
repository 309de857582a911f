#pragma once
// What the wire cache needs from the GPU side, kept as a narrow interface so
// every decision of the cache builder runs (and is tested) without a GPU. The
// renderer implements it over its two cache textures, its cache pipeline and
// the buffer of all wire vertices; tests put a recording fake behind it.
#include "core/board/scene/uniform_array.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavik {

struct CacheTextureSize {
    int width = 0;   // pixels
    int height = 0;  // pixels
};

// A texture read back as 32-bit little-endian pixels (B, G, R, A in memory),
// rows of 4 × width bytes, top row first.
struct CachePixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgra;
};

enum class CacheTexture { a, b };
// The two textures a frame capture fills: the wires and the effects over them.
enum class CapturedTexture { wires, fx };

class CacheSliceTarget {
public:
    virtual ~CacheSliceTarget() = default;

    // The pixel size of one of the two cache textures, or none when the
    // renderer has not made it (yet).
    virtual std::optional<CacheTextureSize> cacheTexture(CacheTexture which) const = 0;
    // Whether the pipeline that draws wires into the cache exists.
    virtual bool hasCachePipeline() const = 0;

    // Opens a render pass on `which`: cleared to transparent black when
    // `clear`, else keeping its contents; the result is stored. False when no
    // encoder could be made (nothing was opened).
    virtual bool beginSlice(CacheTexture which, bool clear, const std::string& label) = 0;
    // Limits the open pass to a pixel rectangle.
    virtual void scissor(int x, int y, int width, int height) = 0;
    // Draws `vertexCount` wire vertices as triangles with the cache pipeline,
    // `u` bound as vertex and fragment bytes at index 1 and the wire buffer as
    // vertex buffer 0.
    virtual void drawWires(const UniformArray& u, int vertexCount) = 0;
    // Closes the open pass.
    virtual void endSlice() = 0;

    // Reads a captured texture back, level 0, whole; none when it is missing
    // or cannot be read.
    virtual std::optional<CachePixels> readCaptured(CapturedTexture which) = 0;
};

}  // namespace tavik
