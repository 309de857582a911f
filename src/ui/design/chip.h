#pragma once
// The one filter and tab chip of the application: a capsule with a label and
// an optional count. On: a dark charcoal capsule with light text. Off: no
// fill, grey text, a faint fill under the pointer. Chips of one row can share
// a ChipPillGroup so that the dark capsule slides to the chip that turns on.
#include "ui/design/dynamic_color.h"
#include "ui/design/os_button.h"

#include <QPointer>

#include <functional>
#include <optional>

namespace tavik {

class ChipPillGroup;

// What a chip shows for its state; plain values so tests can read them.
struct ChipLook {
    QString count;  // empty: no count
    QColor foreground;
    QColor countColor;
    bool capsule;      // the dark capsule
    QColor hoverFill;  // transparent when none
    double labelSize;  // 12.5
    QFont::Weight labelWeight;

    // Colours resolved for the appearance the chip is drawn in.
    static ChipLook of(bool on, bool hovered, std::optional<long long> n, Appearance appearance = Appearance::aqua);
};

class OSChip : public OSButton {
    Q_OBJECT
public:
    OSChip(const QString& label, std::optional<long long> n, bool on, ChipPillGroup* pill, std::function<void()> tap,
           QWidget* parent = nullptr);

    QString label() const { return label_; }
    std::optional<long long> count() const { return n_; }
    bool isOn() const { return on_; }

    void setLabel(const QString& label);
    void setCount(std::optional<long long> n);
    void setOn(bool on);
    void setTap(std::function<void()> tap) { tap_ = std::move(tap); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr double kPadX = 11;
    static constexpr double kPadY = 5;
    static constexpr double kSpacing = 4;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QFont labelFont() const;

    QString label_;
    std::optional<long long> n_;
    bool on_;
    QPointer<ChipPillGroup> pill_;
    std::function<void()> tap_;
    AnimatedValue* countRoll_;  // 1 at rest; rolls from 0 when the count changes
};

// Chips of one row that share the dark capsule. The capsule is drawn on a
// layer under the chips, so that it can travel between them.
class ChipPillGroup : public QObject {
    Q_OBJECT
public:
    explicit ChipPillGroup(QWidget* row);

    // Called by chips; `animate` is false for the first placement.
    void chipTurnedOn(OSChip* chip);
    void chipTurnedOff(OSChip* chip);
    OSChip* current() const { return current_; }
    QRectF capsuleRect() const;  // in the row's coordinates

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Layer;
    void place(bool animate);

    QPointer<QWidget> row_;
    Layer* layer_;
    QPointer<OSChip> current_;
    QRectF from_;
    AnimatedValue* travel_;
};

}  // namespace tavik
