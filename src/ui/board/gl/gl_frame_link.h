#pragma once
// Display links for the board's GL window. A link asks the window for its
// next frame with update() (a requestUpdate the platform paces to the
// display), ticks when that frame's update request arrives, just before the
// window paints it, and asks for the following frame once this one has been
// swapped. So the board draws at the display's rate while a link lives, and
// not at all once it is invalidated.
#include "core/util/frame_link.h"

#include <QPointer>

class QOpenGLWindow;

namespace tavik {

class GLWindowFrameLinkHost final : public FrameLinkHost {
public:
    explicit GLWindowFrameLinkHost(QOpenGLWindow* window) : window_(window) {}
    // A link of a window that is gone never ticks.
    std::unique_ptr<FrameLink> makeLink(std::function<void()> tick) override;

private:
    QPointer<QOpenGLWindow> window_;
};

}  // namespace tavik
