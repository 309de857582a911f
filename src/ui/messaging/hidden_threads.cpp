#include "ui/messaging/hidden_threads.h"

namespace tavik {
HiddenThreads::HiddenThreads(std::function<void()> reload, QWidget* parent) : QWidget(parent), reload_(std::move(reload)) {}
}  // namespace tavik
