// One QApplication (offscreen) and one temporary home for the whole binary:
// widgets need the first, preferences such as reduce motion the second.
#include "support/qt/qt_application.h"
#include "support/temp_home.h"
#include "ui/design/display_font.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class DesignEnvironment : public tavik::test::QtApplication {
public:
    DesignEnvironment() : QtApplication("tests_design") {}

    void SetUp() override {
        home_ = std::make_unique<tavik::test::TempHome>();
        QtApplication::SetUp();
        tavik::DisplayFont::registerFonts();
    }
    void TearDown() override {
        QtApplication::TearDown();
        home_.reset();
    }

private:
    std::unique_ptr<tavik::test::TempHome> home_;
};

const auto* registered = ::testing::AddGlobalTestEnvironment(new DesignEnvironment);

}  // namespace
