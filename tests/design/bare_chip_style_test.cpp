#include "ui/design/bare_chip_style.h"

#include "support/qt/shots.h"
#include "ui/design/os.h"

#include "widget_helpers.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>

namespace tavik {
namespace {

// A sort chip that paints its own label, as the pickers do.
class SortChipSample : public QAbstractButton {
public:
    explicit SortChipSample(QWidget* parent = nullptr) : QAbstractButton(parent) {
        setText("Newest first");
        setFixedSize(110, 26);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(QColor(20, 20, 22));
        p.setFont(OS::tavikText(12.5, QFont::Medium));
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

TEST(BareChipStyleTest, PressedDimsTheWholeButtonAtOnce) {
    enum class Press { mouse, key, dragOut };
    struct Case {
        const char* name;
        bool stockButton;
        Press press;
    };
    const Case cases[] = {
        {"painted chip, mouse", false, Press::mouse},
        {"painted chip, space key", false, Press::key},
        {"painted chip, pressed then dragged out", false, Press::dragOut},
        {"push button, mouse", true, Press::mouse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QAbstractButton> button;
        if (c.stockButton) {
            button = std::make_unique<QPushButton>("Newest first");
            button->resize(110, 26);
        } else {
            button = std::make_unique<SortChipSample>();
        }
        BareChipStyle* style = BareChipStyle::apply(button.get());
        EXPECT_EQ(BareChipStyle::apply(button.get()), style) << "one style per button";
        EXPECT_DOUBLE_EQ(style->opacity(), 1.0);

        const QPoint middle = button->rect().center();
        if (c.press == Press::key) {
            button->setFocus();
            QTest::keyPress(button.get(), Qt::Key_Space);
        } else {
            QTest::mousePress(button.get(), Qt::LeftButton, {}, middle);
        }
        EXPECT_DOUBLE_EQ(style->opacity(), 0.65);

        switch (c.press) {
            case Press::key:
                QTest::keyRelease(button.get(), Qt::Key_Space);
                break;
            case Press::mouse:
                QTest::mouseRelease(button.get(), Qt::LeftButton, {}, middle);
                break;
            case Press::dragOut: {
                QMouseEvent move(QEvent::MouseMove, QPointF(-30, -30), button->mapToGlobal(QPointF(-30, -30)),
                                 Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(button.get(), &move);
                break;
            }
        }
        EXPECT_DOUBLE_EQ(style->opacity(), 1.0);
    }
}

TEST(BareChipStyleTest, DrawsTheLabelOnlyAndDimsItWhilePressed) {
    QWidget strip;
    auto* layout = new QHBoxLayout(&strip);
    layout->setContentsMargins(8, 8, 8, 8);
    auto* idle = new QPushButton("Newest first", &strip);
    auto* pressed = new QPushButton("Newest first", &strip);
    layout->addWidget(idle);
    layout->addWidget(pressed);
    BareChipStyle::apply(idle);
    strip.adjustSize();
    BareChipStyle::apply(pressed);
    QTest::mousePress(pressed, Qt::LeftButton, {}, pressed->rect().center());
    const QImage shot = test::saveShot(&strip, "bare-chip-idle-and-pressed");

    // No background or border: the button's edges are the page colour.
    const QPoint edge = idle->geometry().topLeft() + QPoint(1, 1);
    EXPECT_EQ(shot.pixelColor(edge), QColor(Qt::white));
    // The label itself: the darkest pixel of the pressed label is lighter.
    auto darkest = [&shot](const QRect& r) {
        int value = 255;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) value = std::min(value, qGray(shot.pixel(x, y)));
        return value;
    };
    const int idleInk = darkest(idle->geometry());
    const int pressedInk = darkest(pressed->geometry());
    EXPECT_LT(idleInk, 100);
    EXPECT_GT(pressedInk, idleInk + 40);
    QTest::mouseRelease(pressed, Qt::LeftButton, {}, pressed->rect().center());
}

}  // namespace
}  // namespace tavik
