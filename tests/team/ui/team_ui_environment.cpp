// One QApplication (offscreen) with the kit's fonts and one temporary home for
// the whole binary, so that nothing a view reads or writes leaves the test.
#include "support/qt/qt_application.h"
#include "ui/design/display_font.h"

#include <gtest/gtest.h>

namespace {

const auto* registered = ::testing::AddGlobalTestEnvironment(
    new tavik::test::QtApplication("tests_team_ui", true, [] { tavik::DisplayFont::registerFonts(); }));

}  // namespace
