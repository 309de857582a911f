#pragma once
// One conversation of the inbox as a row: avatar with the reply-window ring,
// name and badges, time, the last message, the stage pill, one tag signal,
// the unread count and a read receipt, over a surface that shows whether the
// row is open, hovered or marked for a bulk action. `ThreadRow` is the row
// value and its one painter, shared by the row widget and by list delegates
// that paint thousands of rows without a widget each; `ThreadGhostRow` is the
// placeholder shown while the inbox loads.
#include "core/messaging/thread_row_model.h"
#include "core/util/subscription.h"
#include "ui/design/dynamic_color.h"
#include "ui/messaging/room_shadow.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>
#include <string>

class QPainter;

namespace tavik {

class AnimatedValue;
class RowHover;

// What a row's look depends on besides the row value.
struct ThreadRowPaint {
    Appearance look = Appearance::aqua;
    bool pointerHover = false;
    double now = 0;  // the reply-window clock
    // How far the selection mark has come in (0 to 1); absent: as `selecting` says.
    std::optional<double> selectingProgress;
};

struct ThreadRow {
    ThreadRowRef m;
    bool selected = false;
    bool heldHover = false;
    bool marked = false;
    bool selecting = false;
    bool plateBehind = false;

    static constexpr double kHeight = 82;
    static constexpr double kRadius = 18;
    static constexpr double kPadding = 11;
    static constexpr double kAvatar = 36;

    // Rows are equal when their records and list states are; hover under
    // the pointer is the row's own and is not compared.
    bool operator==(const ThreadRow& other) const;

    bool hovered(bool pointerHover) const { return pointerHover || heldHover; }
    // The raised height of the row, or none.
    std::optional<QuarnElevation> elevation(bool pointerHover, Appearance look) const;
    // The fill behind the row (transparent for none) and, for the open
    // row's plate, its inner border.
    QColor surface(bool pointerHover, Appearance look) const;
    std::optional<QColor> plateBorder(Appearance look) const;

    // The name line's time: the priority reason's window text, else the stamp.
    std::string timeText() const;
    std::string previewText() const;
    // The display name, " — " and why the conversation needs a look; empty
    // when nothing does.
    std::string tooltip() const;
    // The selection blue of marked rows and their check mark.
    static QColor selectionBlue(Appearance look);

    // Draws the row into `rect` (the row's full width, `kHeight` high); the
    // shadow of a raised row falls outside it.
    void paint(QPainter& p, const QRectF& rect, const ThreadRowPaint& env) const;
};

// The row as a widget: follows the pointer, the reply-window clock, decoded
// avatars and the look.
class ThreadRowWidget : public QWidget {
    Q_OBJECT
public:
    explicit ThreadRowWidget(ThreadRow row, QWidget* parent = nullptr);

    const ThreadRow& row() const { return row_; }
    void setRow(ThreadRow row);
    bool pointerHover() const { return pointerHover_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void refreshTooltip();

    ThreadRow row_;
    bool pointerHover_ = false;
    AnimatedValue* selecting_;
    Subscription clock_;
    Subscription decodes_;
};

class ThreadGhostRow : public QWidget {
    Q_OBJECT
public:
    explicit ThreadGhostRow(int index, QWidget* parent = nullptr);

    static double opacity(int index);
    static void paint(QPainter& p, const QRectF& rect, int index, Appearance look);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int index_;
};

}  // namespace tavik
