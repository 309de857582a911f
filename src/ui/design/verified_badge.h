#pragma once
// The blue seal beside the name of a verified account. Decorative: hidden
// from assistive technology.
#include <QWidget>

namespace tavik {

class VerifiedBadge : public QWidget {
    Q_OBJECT
public:
    explicit VerifiedBadge(double size, QWidget* parent = nullptr);
    double badgeSize() const { return size_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double size_;
};

}  // namespace tavik
