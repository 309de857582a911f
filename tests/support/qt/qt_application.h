#pragma once
// One QApplication on the offscreen platform for a whole test binary: made
// before the first test, gone after the last. Only executables built with Qt
// link this (the tavik_test_support_qt library).
#include <gtest/gtest.h>

#include <memory>
#include <string>

class QApplication;

namespace tavik::test {

class QtApplication : public ::testing::Environment {
public:
    // `name` is the program name the application sees.
    explicit QtApplication(std::string name);
    ~QtApplication() override;

    void SetUp() override;
    void TearDown() override;

private:
    std::string name_;
    int argc_ = 1;
    char* argv_[2] = {};
    std::unique_ptr<QApplication> app_;
};

}  // namespace tavik::test
