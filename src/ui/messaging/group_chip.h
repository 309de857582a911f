#pragma once
// One capsule of the filter panel's Arrange row: how the conversation list is
// grouped. A chosen chip is drawn inverted, floor-coloured on a text-coloured
// capsule.
#include "core/messaging/inbox_grouping.h"
#include "ui/design/os_button.h"

#include <functional>

namespace tavik {

class GroupChip : public OSButton {
    Q_OBJECT
public:
    GroupChip(InboxGrouping g, bool on, std::function<void()> tap, QWidget* parent = nullptr);

    void setOn(bool on);
    bool isOn() const { return on_; }
    InboxGrouping grouping() const { return g_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr double kPadX = 9;
    static constexpr double kPadY = 4;
    static constexpr double kSpacing = 4;
    static constexpr double kGlyph = 9.5;
    static constexpr double kTitle = 11.5;

    // The ink of glyph and title, and the capsule's fill.
    struct Look {
        QColor ink;
        QColor fill;
    };
    Look look() const;

protected:
    void paintLabel(QPainter& p, const QRectF& rect) override;

private:
    InboxGrouping g_;
    bool on_;
};

}  // namespace tavik
