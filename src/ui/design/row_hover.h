#pragma once
// Hover reporting for list rows. A row learns whether the pointer is over it,
// but a pointer that only passes by while the user scrolls (or the board's
// camera moves) lights nothing up: each entry asks the hover gate, and a row
// entered during a scroll stays dark until the pointer leaves and comes back.
// A disabled row (or one inside a disabled container) never reports hovering,
// and losing the enabled state clears the hover at once. Main thread only.
#include <QObject>

#include <functional>

class QWidget;

namespace tavik {

// Writes the row's own hover flag, and runs `onLeave` whenever the pointer
// leaves the row (whether or not the row had shown as hovered) and when the
// row turns disabled.
class RowHover : public QObject {
public:
    // `hovered` is the write side of the row's flag; it is called on every
    // entry and exit, not only on changes. Attached to `row`, which owns it.
    static RowHover* attach(
        QWidget* row, std::function<void(bool)> hovered, std::function<void()> onLeave = [] {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RowHover(QWidget* row, std::function<void(bool)> hovered, std::function<void()> onLeave);

    QWidget* row_;
    std::function<void(bool)> hovered_;
    std::function<void()> onLeave_;
    bool wasEnabled_;
};

// The same rule with one action that is told hovering or not and no leave
// action: a row hover whose leave does nothing.
class RowHoverAction {
public:
    static RowHover* attach(QWidget* row, std::function<void(bool)> on);
};

}  // namespace tavik
