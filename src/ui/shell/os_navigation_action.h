#pragma once
// Turns any content (a row, a chip) into a button that runs an action, with
// the kit's hover and press feedback. A disabled action ignores presses and
// is not dimmed by the feedback: its look is the content's own.
#include "ui/design/os_button.h"

#include <functional>

namespace tavik {

class OSNavigationAction : public OSButton {
public:
    OSNavigationAction(QWidget* content, std::function<void()> action, bool enabled = true,
                       OSFeedbackShape shape = OSFeedbackShape::rounded(8), QWidget* parent = nullptr);

    QWidget* content() const { return content_; }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintLabel(QPainter&, const QRectF&) override {}

private:
    QWidget* content_;
};

}  // namespace tavik
