#pragma once
// The filter button inside the inbox search field: the filter glyph, and the
// number of conditions in force on a tinted capsule while any is on.
#include "ui/design/os_button.h"

#include <functional>

namespace tavik {

class SearchFilterButton : public OSButton {
    Q_OBJECT
public:
    SearchFilterButton(int count, std::function<void()> tap, QWidget* parent = nullptr);

    void setCount(int count);
    int count() const { return count_; }
    bool active() const { return count_ >= 1; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr double kGlyph = 12.5;
    static constexpr double kDigits = 10;
    static constexpr double kSpacing = 4;
    static constexpr double kPadY = 2;
    static constexpr double kPadXIdle = 2;
    static constexpr double kPadXActive = 6;

protected:
    void paintLabel(QPainter& p, const QRectF& rect) override;

private:
    int count_;
};

}  // namespace tavik
