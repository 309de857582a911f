#pragma once
// What the board view asks of the GPU side of its scene. The view keeps the
// scene's content and drives the frames; the renderer behind this interface
// owns the GL objects and draws one frame of that content into the
// framebuffer its host hands it. It is plain C++ so the view's core can drive
// it without GL; tests of the view put a recording fake here.
#include "core/board/scene/cache_slice_target.h"
#include "core/board/scene/frame_uniforms.h"
#include "core/board/scene/gpu_buffers.h"

#include <optional>
#include <string>

namespace tavik {

class CardBitmap;
class SceneContent;

class SceneRenderer {
public:
    virtual ~SceneRenderer() = default;

    // Whether the GPU side exists (context, programs, depth states); a view
    // whose renderer is not ready shows no GPU board.
    virtual bool ready() const = 0;

    // Sizes the targets to the view: its size in points and the pixels per
    // point. The targets are remade only when the pixel size changes.
    virtual void resize(double widthPoints, double heightPoints, double backing) = 0;

    // Draws one frame of `content` as `args` describe into `framebuffer` (a
    // GL framebuffer name of the current context; 0 is the default one).
    // False when nothing was drawn (no targets yet, not ready).
    virtual bool render(SceneContent& content, const FrameArgs& args, unsigned framebuffer) = 0;

    // The buffers the content fills its vertex lists into.
    virtual GpuBuffers& buffers() = 0;

    // Uploads a card's face for the card with `id`, replacing an earlier one;
    // false when it could not be made (the card is then not drawn).
    virtual bool setCardTexture(const std::string& id, const CardBitmap& face) = 0;
    virtual void removeCardTexture(const std::string& id) = 0;

    // Asks the next frame to keep its wires and effects textures; the
    // captured pair is then read back with `takeCaptured`.
    virtual void requestCapture(bool excludeBrain) = 0;
    // One captured texture, read back once; none when no capture was made.
    virtual std::optional<CachePixels> takeCaptured(CapturedTexture which) = 0;
};

}  // namespace tavik
