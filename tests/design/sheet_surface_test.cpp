#include "ui/design/sheet_surface.h"

#include "support/qt/shots.h"
#include "ui/design/os.h"

#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tavik {
namespace {

// The root of a large sheet: a title and a body on the sheet's white.
QWidget* makeSheetContent() {
    auto* content = new QWidget;
    content->setAutoFillBackground(true);
    QPalette palette = content->palette();
    palette.setColor(QPalette::Window, Qt::white);
    content->setPalette(palette);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(28, 26, 28, 26);
    auto* title = new QLabel("Create a link", content);
    title->setFont(OS::tavikText(17, QFont::DemiBold));
    auto* body = new QLabel("Track who opens it from a conversation.", content);
    body->setFont(OS::tavikText(13));
    layout->addWidget(title);
    layout->addWidget(body);
    layout->addStretch();
    return content;
}

bool windowLooksRounded(const QWidget* w) {
    return w->testAttribute(Qt::WA_TranslucentBackground) && w->windowFlags().testFlag(Qt::FramelessWindowHint) &&
           !w->autoFillBackground();
}

TEST(SheetSurfaceTest, SheetWindowIsRoundedOnceAndOnlyWhenSomethingChanges) {
    QWidget* content = makeSheetContent();
    SheetWindowCorners* corners = SheetSurface::apply(content, 30);
    EXPECT_DOUBLE_EQ(SheetSurface::clipRadius(content), 30);
    // Without a window yet, nothing is changed.
    EXPECT_EQ(corners->refreshes(), 0);
    EXPECT_FALSE(content->testAttribute(Qt::WA_TranslucentBackground));

    QDialog sheet;
    sheet.setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(&sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    EXPECT_TRUE(windowLooksRounded(&sheet));
    EXPECT_DOUBLE_EQ(sheet.property(SheetWindowCorners::kOutlineRadiusProperty).toDouble(), 30);
    EXPECT_EQ(corners->refreshes(), 1);
    EXPECT_FALSE(content->testAttribute(Qt::WA_TranslucentBackground)) << "the content itself stays as it was";

    // Showing and laying out again find nothing to change.
    sheet.resize(420, 300);
    sheet.show();
    corners->roundSheet();
    EXPECT_EQ(corners->refreshes(), 1);

    // A new radius rewrites the clip and the outline.
    EXPECT_EQ(SheetSurface::apply(content, 24), corners);
    EXPECT_DOUBLE_EQ(SheetSurface::clipRadius(content), 24);
    EXPECT_DOUBLE_EQ(sheet.property(SheetWindowCorners::kOutlineRadiusProperty).toDouble(), 24);
    EXPECT_EQ(corners->refreshes(), 2);
    EXPECT_TRUE(sheet.isVisible()) << "a shown sheet stays shown";
}

TEST(SheetSurfaceTest, WindowsThatNeedNoRounding) {
    struct Case {
        const char* name;
        bool mainWindow;
        bool alreadyRounded;
    };
    const Case cases[] = {
        {"the main window", true, false},
        {"a sheet window rounded before", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMainWindow window;
        window.setAutoFillBackground(!c.alreadyRounded);
        if (c.mainWindow) SheetWindowCorners::keepOwnChrome(&window);
        if (c.alreadyRounded) {
            window.setAttribute(Qt::WA_TranslucentBackground);
            window.setWindowFlags(window.windowFlags() | Qt::FramelessWindowHint);
            window.setProperty(SheetWindowCorners::kOutlineRadiusProperty, 30.0);
        }
        const Qt::WindowFlags flags = window.windowFlags();
        const bool translucent = window.testAttribute(Qt::WA_TranslucentBackground);
        QWidget* content = makeSheetContent();
        SheetWindowCorners* corners = SheetSurface::apply(content, 30);
        window.setCentralWidget(content);
        window.show();
        corners->roundSheet();
        EXPECT_EQ(corners->refreshes(), 0);
        EXPECT_EQ(window.windowFlags(), flags);
        EXPECT_EQ(window.testAttribute(Qt::WA_TranslucentBackground), translucent);
        EXPECT_EQ(window.autoFillBackground(), !c.alreadyRounded);
        EXPECT_EQ(window.property(SheetWindowCorners::kOutlineRadiusProperty).isValid(), c.alreadyRounded);
        // The content keeps its own rounded clip wherever it is shown.
        EXPECT_DOUBLE_EQ(SheetSurface::clipRadius(content), 30);
    }
}

TEST(SheetSurfaceTest, ShotShowsSeeThroughCorners) {
    QDialog sheet;
    auto* layout = new QVBoxLayout(&sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget* content = makeSheetContent();
    SheetSurface::apply(content);
    layout->addWidget(content);
    sheet.resize(390, 260);
    sheet.show();
    const QImage shot = test::saveShot(&sheet, "sheet-surface");
    // The shot's page colour is white; a grey page shows the corners better.
    QImage onGrey(shot.size(), QImage::Format_ARGB32_Premultiplied);
    onGrey.fill(QColor(120, 120, 128));
    {
        QPainter p(&onGrey);
        sheet.render(&p);
    }
    onGrey.save(test::shotsDir() + "/sheet-surface-on-grey@1x.png");
    EXPECT_EQ(onGrey.pixelColor(2, 2), QColor(120, 120, 128)) << "the corner is see-through";
    EXPECT_EQ(onGrey.pixelColor(195, 130), QColor(Qt::white)) << "the middle is the sheet";
    EXPECT_EQ(onGrey.pixelColor(195, 1), QColor(Qt::white)) << "the straight edge is not cut";
}

}  // namespace
}  // namespace tavik
