#pragma once
// Display links: a surface ticks a callback once per frame it shows. Whoever
// paces frames (the frame meter, the board's frame driver) asks a host for a
// link while it wants frames and invalidates it when it wants none, so an
// idle surface costs nothing.
#include <functional>
#include <memory>

namespace tavik {

// A running display link; it calls its tick once per frame until invalidated.
// Invalidating may happen inside the link's own tick; the link must not tick
// again afterwards.
class FrameLink {
public:
    virtual ~FrameLink() = default;
    virtual void invalidate() = 0;
};

// The view that display links are made from.
class FrameLinkHost {
public:
    virtual ~FrameLinkHost() = default;
    virtual std::unique_ptr<FrameLink> makeLink(std::function<void()> tick) = 0;
};

}  // namespace tavik
