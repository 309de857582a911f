#pragma once
// One selectable line of the inbox filter panel: a check or radio mark, an
// optional stage dot, the label and its count. The owner decides what is on
// and what a press does, and hands the row new values to show.
#include "core/messaging/inbox_filter_panel_model.h"
#include "ui/design/design_environment.h"
#include "ui/design/os_button.h"

#include <functional>

namespace tavik {

class FilterRow : public OSButton {
    Q_OBJECT
public:
    enum class Shape { check, radio };

    FilterRow(FilterRowSpec spec, Shape shape, std::function<void()> tap, QWidget* parent = nullptr);

    void setSpec(FilterRowSpec spec);
    const FilterRowSpec& spec() const { return spec_; }
    Shape shape() const { return shape_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr double kPadX = 12;
    static constexpr double kPadY = 5;
    static constexpr double kSpacing = 9;
    static constexpr double kMark = 12;
    static constexpr double kDot = 6;
    static constexpr double kLabel = 12.5;
    static constexpr double kCount = 11;
    static constexpr double kCountGap = 6;

    // What the row shows for its state; plain values so tests can read them.
    struct Look {
        QString mark;
        QColor markColor;
        QColor labelColor;
        QColor fill;  // transparent: none
    };
    static Look look(const FilterRowSpec& spec, Shape shape, bool hovered, Appearance appearance);

protected:
    void paintLabel(QPainter& p, const QRectF& rect) override;

private:
    FilterRowSpec spec_;
    Shape shape_;
};

}  // namespace tavik
