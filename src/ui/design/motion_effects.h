#pragma once
// The motion vocabulary applied to widgets: Settle (offset, scale about the
// centre, opacity; never moves the layout), the staggered arrival of content
// held back by the launch or its room, the one-time local arrival, and the
// brief dip of content whose key changed.
#include "ui/design/animated_value.h"
#include "ui/design/motion.h"

#include <QGraphicsEffect>
#include <QPointer>

namespace tavik {

// Draws its widget offset, scaled about its centre and faded, without
// touching the layout.
class SettleEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit SettleEffect(QObject* parent = nullptr);
    SettleValues values() const { return values_; }
    void setValues(const SettleValues& v);

protected:
    void draw(QPainter* painter) override;
    QRectF boundingRectFor(const QRectF& rect) const override;

private:
    SettleValues values_{};
};

// The staggered arrival of one item. Reads the launch, room and decode
// values where the widget sits and follows their changes.
class Arrive : public QObject {
    Q_OBJECT
public:
    // Attaches to `w` (owned by it). `insertion`: the item was just added.
    static Arrive* attach(QWidget* w, int index, int cap, bool insertion);
    // Group form: room released absent inside, cap 14, no insertion.
    static Arrive* attachGroup(QWidget* w, int index);

    ArriveLook look() const { return look_; }
    SettleValues current() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Arrive(QWidget* w, int index, int cap, bool insertion, bool group);
    void evaluate(bool first);

    QPointer<QWidget> widget_;
    SettleEffect* effect_;
    int index_, cap_;
    bool insertion_, group_;
    ArriveLook look_{};
    AnimatedValue* y_;
    AnimatedValue* alpha_;
};

// The one-time local arrival: lowered by 6 points and dimmed on the first
// frame, then springs into place.
class LocalArrival : public QObject {
    Q_OBJECT
public:
    static LocalArrival* attach(QWidget* w);
    bool ready() const { return ready_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit LocalArrival(QWidget* w);
    void apply();

    QPointer<QWidget> widget_;
    SettleEffect* effect_;
    bool ready_ = false;
    AnimatedValue* y_;
    AnimatedValue* alpha_;
};

// Dips the widget to 0.82 opacity and back whenever its key changes.
class ContentRefresh : public QObject {
    Q_OBJECT
public:
    static ContentRefresh* attach(QWidget* w);
    void keyChanged();
    double opacity() const { return alpha_->value(); }

private:
    explicit ContentRefresh(QWidget* w);
    QPointer<QWidget> widget_;
    SettleEffect* effect_;
    AnimatedValue* alpha_;
};

}  // namespace tavik
