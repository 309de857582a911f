#pragma once
// What the window shows while the program starts: the light launch surface
// and, when the launch takes a while, a turning loading mark.
#include <QWidget>

class QVariantAnimation;

namespace tavik {

class TavikLaunchScene : public QWidget {
public:
    static constexpr QColor kSurface{242, 242, 247};

    explicit TavikLaunchScene(QWidget* parent = nullptr);

    void setReady(bool ready);
    void setShowIndicator(bool show);
    bool showsIndicator() const { return showIndicator_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool ready_ = false;
    bool showIndicator_ = false;
    double turn_ = 0;
    QVariantAnimation* spin_;
};

}  // namespace tavik
