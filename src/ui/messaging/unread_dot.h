#pragma once
// The unread count of a conversation: the number up to 99, then "99+", in
// light figures on a charcoal capsule at least 17 points square.
#include <QWidget>

#include <cstdint>

namespace tavik {

class UnreadDot : public QWidget {
    Q_OBJECT
public:
    explicit UnreadDot(std::int64_t n, QWidget* parent = nullptr);
    void setCount(std::int64_t n);

    static constexpr double kMinSide = 17;
    static constexpr double kInset = 5;  // each side, from 10 up

    static QString text(std::int64_t n);
    static QSizeF size(std::int64_t n);
    static void paint(QPainter& p, const QRectF& rect, std::int64_t n);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::int64_t n_;
};

}  // namespace tavik
