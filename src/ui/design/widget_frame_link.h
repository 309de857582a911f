#pragma once
// Display links for a window on this desktop: a precise timer at the
// refresh rate of the screen the host widget is on.
#include "core/util/frame_link.h"

#include <QPointer>
#include <QWidget>

namespace tavik {

class WidgetFrameLinkHost final : public FrameLinkHost {
public:
    explicit WidgetFrameLinkHost(QWidget* host) : host_(host) {}
    std::unique_ptr<FrameLink> makeLink(std::function<void()> tick) override;

private:
    QPointer<QWidget> host_;
};

}  // namespace tavik
