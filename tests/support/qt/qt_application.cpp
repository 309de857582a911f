#include "support/qt/qt_application.h"

#include <QApplication>

namespace tavik::test {

QtApplication::QtApplication(std::string name) : name_(std::move(name)) {}

QtApplication::~QtApplication() = default;

void QtApplication::SetUp() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    argv_[0] = name_.data();
    argv_[1] = nullptr;
    app_ = std::make_unique<QApplication>(argc_, argv_);
}

void QtApplication::TearDown() { app_.reset(); }

}  // namespace tavik::test
