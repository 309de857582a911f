#pragma once
// STUB until the hidden branch lands.
#include <QWidget>

#include <functional>

namespace tavik {

class HiddenThreads : public QWidget {
    Q_OBJECT
public:
    explicit HiddenThreads(std::function<void()> reload, QWidget* parent = nullptr);
    std::function<void()> reload_;
};

}  // namespace tavik
