#pragma once
// A rounded fill behind whatever a lead view puts on it (the assignment
// page's groups and rows, the hand-off picker, the read-only notice, the
// help panel's teammates). Main thread only.
#include <QColor>
#include <QWidget>

#include <functional>

namespace tavik {

class RoundedSurface : public QWidget {
    Q_OBJECT
public:
    using Paint = std::function<QColor(const QWidget*)>;
    // `fill` is read each time the surface is drawn, so it can follow the look.
    RoundedSurface(double radius, Paint fill, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    double radius_;
    Paint fill_;
};

}  // namespace tavik
