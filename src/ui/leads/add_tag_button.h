#pragma once
// The strip's last item: "Add tag" with a plus inside a dashed capsule that
// is barely there until the pointer comes over it. Clicking it opens the tag
// picker.
#include "ui/design/os_button.h"

#include <functional>

namespace tavik {

class AddTagButton : public OSButton {
    Q_OBJECT
public:
    explicit AddTagButton(std::function<void()> open, QWidget* parent = nullptr);

    static constexpr double kDash = 3;
    static constexpr double kGap = 2.5;

    QSize sizeHint() const override;

protected:
    void paintLabel(QPainter& p, const QRectF& rect) override;
};

}  // namespace tavik
