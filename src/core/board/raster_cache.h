#pragma once
// The rendered card faces of one board view, and the background painting of
// the missing ones.
//
// The view asks for a face at its zoom bucket; a cached face is handed back
// at once, a missing one is filed as a request and painted later, one card at
// a time on the serial queue "tavik.raster", and delivered on the main thread.
// Each request owns its key from filing until delivery through a token, so a
// card invalidated while it paints neither stores nor delivers its stale
// face. Faces are kept within a byte budget, least recently used first out.
//
// The painter is injected: the cache itself knows nothing of how a face is
// drawn, so it stays plain C++ and tests can paint with a fake.
#include "core/board/board_model.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tavik {

// A painted card face: premultiplied 32-bit pixels, each a native-endian word
// 0xAARRGGBB (the layout of a premultiplied ARGB32 image, which a graphics
// upload takes as BGRA unchanged). Copies share the pixels.
class CardBitmap {
public:
    CardBitmap() = default;
    // A cleared (fully transparent) bitmap; none when a side is not positive
    // or the size does not fit in memory arithmetic.
    static std::optional<CardBitmap> allocate(int width, int height);
    // Takes pixels that live in `owner` (for example a painted image) without
    // copying them; `pixels` must stay valid while `owner` lives.
    static CardBitmap adopt(int width, int height, std::size_t bytesPerRow, std::shared_ptr<void> owner,
                            std::uint8_t* pixels);

    int width() const { return width_; }
    int height() const { return height_; }
    std::size_t bytesPerRow() const { return bytesPerRow_; }
    // The bytes the bitmap holds: bytes per row times height.
    std::size_t bytes() const { return bytesPerRow_ * static_cast<std::size_t>(height_); }
    bool isNull() const { return !pixels_; }

    const std::uint8_t* data() const { return pixels_.get(); }
    std::uint8_t* data() { return pixels_.get(); }
    // The pixel at (x, y) as 0xAARRGGBB; 0 outside the bitmap.
    std::uint32_t pixel(int x, int y) const;

private:
    int width_ = 0;
    int height_ = 0;
    std::size_t bytesPerRow_ = 0;
    std::shared_ptr<std::uint8_t> pixels_;
};

// What one render paints: the card as it was when the request was filed.
struct RasterRequest {
    Node node;
    double scale = 1;  // pixels per point
    bool lifted = false;
    bool glass = false;
};

// Paints one card face; none when the card has nothing to paint. Runs on the
// cache's painting queue. An exception it throws counts as no face.
using CardPainter = std::function<std::optional<CardBitmap>(const RasterRequest&)>;

class RasterCache {
public:
    static constexpr std::size_t kByteBudget = 268435456;  // 256 MiB

    explicit RasterCache(CardPainter painter);
    // Waits for a face being painted now; nothing filed runs afterwards and
    // nothing undelivered is delivered.
    ~RasterCache();
    RasterCache(const RasterCache&) = delete;
    RasterCache& operator=(const RasterCache&) = delete;

    // The zoom bucket a view scale is painted at: 0.5 below 0.3, 1 below 1.5,
    // 2 below 2.5, else 4.
    static double bucket(double forScale);
    // scope "/" id "@" bucket (one digit after the point at least), then
    // "@L" when lifted and "@G" for the glass look.
    static std::string key(std::string_view scope, std::string_view cardId, double bucket, bool lifted, bool glass);

    // Faces are painted with the glass look while on; part of every key.
    bool glassMode() const;
    void setGlassMode(bool on);

    // The cached face of the card, counted as a use; none when absent.
    std::optional<CardBitmap> cached(const Node& node, std::string_view scope, double bucket, bool lifted);

    // Files a render unless the key is cached or already requested. `ready`
    // gets the face on the main thread, and only while `isCurrent` answers
    // true for `generation` there.
    void request(const Node& node, std::string_view scope, double bucket, double rasterScale, std::int64_t generation,
                 bool lifted, std::function<bool(std::int64_t)> isCurrent,
                 std::function<void(const CardBitmap&)> ready);

    // Forgets every face, request and render of the card in the scope, at all
    // buckets and variants; `bucket` does not narrow it.
    void invalidate(std::string_view cardId, std::string_view scope, double bucket);

    // The bytes of the faces held now, and how many there are.
    std::size_t totalBytes() const;
    std::size_t count() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace tavik
