#include "ui/account/apple_browser_wait_dialog.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using tavik::AppleBrowserWaitDialog;

namespace {

QPushButton* cancelOf(QDialog* d) {
    for (auto* b : d->findChildren<QPushButton*>())
        if (b->text() == "Cancel") return b;
    return nullptr;
}

}  // namespace

TEST(AppleBrowserWaitDialog, CancelTellsTheSignInOnce) {
    QWidget window;
    window.show();
    AppleBrowserWaitDialog wait([&] { return &window; });
    int cancels = 0;
    wait.show([&] { ++cancels; });
    QPointer<QDialog> dialog = wait.dialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->parentWidget(), &window);
    EXPECT_EQ(dialog->windowTitle(), "Continue in your browser");

    QTest::mouseClick(cancelOf(dialog), Qt::LeftButton);
    EXPECT_EQ(cancels, 1);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(dialog);
    wait.close();  // the sign-in ends its side too: nothing more
    EXPECT_EQ(cancels, 1);
}

TEST(AppleBrowserWaitDialog, ClosingFromTheProgramIsNoCancel) {
    AppleBrowserWaitDialog wait([] { return nullptr; });
    int cancels = 0;
    wait.show([&] { ++cancels; });
    QPointer<QDialog> dialog = wait.dialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    wait.close();
    EXPECT_FALSE(dialog->isVisible());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(dialog);
    EXPECT_EQ(cancels, 0);

    // A second wait replaces nothing left over; Escape cancels it.
    wait.show([&] { ++cancels; });
    ASSERT_TRUE(wait.dialog());
    QTest::keyClick(wait.dialog(), Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
}
