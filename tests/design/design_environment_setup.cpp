// One QApplication (offscreen) and one temporary home for the whole binary:
// widgets need the first, preferences such as reduce motion the second.
#include "support/temp_home.h"
#include "ui/design/display_font.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

class DesignEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        home_ = std::make_unique<tavik::test::TempHome>();
        static int argc = 1;
        static char name[] = "tests_design";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
        tavik::DisplayFont::registerFonts();
    }
    void TearDown() override {
        app_.reset();
        home_.reset();
    }

private:
    std::unique_ptr<tavik::test::TempHome> home_;
    std::unique_ptr<QApplication> app_;
};

const auto* registered = ::testing::AddGlobalTestEnvironment(new DesignEnvironment);

}  // namespace
