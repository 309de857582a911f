#pragma once
// One QApplication on the offscreen platform for a whole test binary: made
// before the first test, gone after the last. Only executables built with Qt
// link this (the tavik_test_support_qt library).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

class QApplication;

namespace tavik::test {

class TempHome;

class QtApplication : public ::testing::Environment {
public:
    // `name` is the program name the application sees.
    explicit QtApplication(std::string name);
    // With a temporary home for the whole binary (made before the application,
    // gone after it) and `started` run once the application exists, e.g. to
    // register the kit's fonts.
    QtApplication(std::string name, bool tempHome, std::function<void()> started);
    ~QtApplication() override;

    void SetUp() override;
    void TearDown() override;

private:
    std::string name_;
    int argc_ = 1;
    char* argv_[2] = {};
    bool tempHome_ = false;
    std::function<void()> started_;
    std::unique_ptr<TempHome> home_;
    std::unique_ptr<QApplication> app_;
};

}  // namespace tavik::test
