#include "core/shell/shell_model.h"
#include "ui/design/sheet_surface.h"
#include "ui/shell/tavik_window.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace tavik;

TEST(TavikWindowChromeTest, SheetSurfaceInsideTheMainWindowChangesNothing) {
    ShellModel model("inbox");
    TavikWindow window(model);
    const Qt::WindowFlags flags = window.windowFlags();
    auto* content = new QLabel("Triage");
    SheetWindowCorners* corners = SheetSurface::apply(content, 30);
    window.setCentralWidget(content);
    window.show();
    corners->roundSheet();
    EXPECT_TRUE(SheetWindowCorners::keepsOwnChrome(&window));
    EXPECT_EQ(corners->refreshes(), 0);
    EXPECT_EQ(window.windowFlags(), flags);
}
