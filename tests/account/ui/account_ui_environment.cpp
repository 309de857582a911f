// One QApplication (offscreen) with the kit's fonts and one temporary home for
// the whole binary, so that nothing a view reads or writes leaves the test.
#include "support/qt/qt_application.h"
#include "support/temp_home.h"
#include "ui/design/display_font.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class AccountUiEnvironment : public tavik::test::QtApplication {
public:
    AccountUiEnvironment() : QtApplication("tests_account_ui") {}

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

const auto* registered = ::testing::AddGlobalTestEnvironment(new AccountUiEnvironment);

}  // namespace
