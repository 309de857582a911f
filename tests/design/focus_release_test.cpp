// Clicks delivered the way the window system delivers them (spontaneous
// presses) to a real window with text fields, text views and controls.
#include "ui/design/focus_release.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>

namespace tavik {
namespace {

class FocusReleaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(20, 20, 20, 20);
        for (QWidget* w : std::initializer_list<QWidget*>{field, other, notes, readOnly, spin, check, button, pad})
            column->addWidget(w);
        readOnly->setReadOnly(true);
        // Toolbar-like buttons never take the focus themselves.
        button->setFocusPolicy(Qt::NoFocus);
        pad->setFixedHeight(30);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        window.resize(320, 420);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void TearDown() override {
        // The watch is process-wide; the next test starts without it.
        qDeleteAll(qApp->findChildren<FocusRelease*>(Qt::FindDirectChildrenOnly));
    }
    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QRect(QPoint(), w->size()).center()); }
    // The text widget that has the focus inside the window, if any.
    QWidget* focused() const { return window.focusWidget() == &window ? nullptr : window.focusWidget(); }

    QWidget window;
    QLineEdit* field = new QLineEdit("caret here");
    QLineEdit* other = new QLineEdit;
    QTextEdit* notes = new QTextEdit;
    QTextEdit* readOnly = new QTextEdit("fixed text");
    QSpinBox* spin = new QSpinBox;
    QCheckBox* check = new QCheckBox("option");
    QPushButton* button = new QPushButton("Apply");
    QWidget* pad = new QWidget;
    int clicks = 0;
};

TEST_F(FocusReleaseTest, ClicksOutsideTheFocusedTextEndEditingAndStillArrive) {
    FocusRelease::install();
    struct Case {
        const char* name;
        std::function<QWidget*()> focus;
        std::function<QWidget*()> target;
        std::function<QWidget*()> after;  // who holds the focus afterwards; null: nobody
    };
    const Case cases[] = {
        {"empty part of the window", [&] { return field; }, [&] { return pad; }, [] { return nullptr; }},
        {"the window's own margin", [&] { return field; }, [&] { return &window; }, [] { return nullptr; }},
        {"a plain button", [&] { return field; }, [&] { return button; }, [] { return nullptr; }},
        {"inside the focused field", [&] { return field; }, [&] { return field; }, [&] { return field; }},
        {"another text field", [&] { return field; }, [&] { return other; }, [&] { return other; }},
        {"an editable text view", [&] { return field; }, [&] { return notes->viewport(); }, [&] { return notes; }},
        {"editable text view, then outside", [&] { return notes; }, [&] { return pad; }, [] { return nullptr; }},
        {"inside the focused text view", [&] { return notes; }, [&] { return notes->viewport(); },
         [&] { return notes; }},
        {"a read-only text view holds the focus", [&] { return readOnly; }, [&] { return pad; },
         [&] { return readOnly; }},
        {"a check box holds the focus", [&] { return check; }, [&] { return pad; }, [&] { return check; }},
        {"a spin box's own field", [&] { return spin; }, [&] { return spin->findChild<QLineEdit*>(); },
         [&] { return spin; }},
        {"a spin box, then outside", [&] { return spin; }, [&] { return pad; }, [] { return nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.focus()->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(focused(), c.focus());
        if (c.target() == &window)
            QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(5, 5));
        else
            click(c.target());
        EXPECT_EQ(focused(), c.after());
    }
    EXPECT_EQ(clicks, 1) << "the click on the button reached it";
}

TEST_F(FocusReleaseTest, InstalledOnceAndNothingWithoutIt) {
    field->setFocus(Qt::OtherFocusReason);
    click(pad);
    EXPECT_EQ(focused(), field) << "without the watch a click elsewhere keeps the caret";

    FocusRelease::install();
    FocusRelease::install();
    EXPECT_EQ(qApp->findChildren<FocusRelease*>(Qt::FindDirectChildrenOnly).size(), 1);
    click(pad);
    EXPECT_EQ(focused(), nullptr);
    EXPECT_NE(QApplication::focusWidget(), field);
}

}  // namespace
}  // namespace tavik
