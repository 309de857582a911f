#pragma once
// The main window: the room host with the overlay above it in one container,
// a frame remembered between runs, and the full-screen flag kept in the shell.
#include <QMainWindow>
#include <QRect>

#include <functional>
#include <optional>

namespace tavik {

class ShellModel;

// The container of the window's content: the room host, then the overlay
// above it, both filling it.
class ShellContainerView : public QWidget {
public:
    explicit ShellContainerView(QWidget* parent = nullptr) : QWidget(parent) {}

protected:
    void resizeEvent(QResizeEvent*) override;
};

class TavikWindow : public QMainWindow {
public:
    static constexpr const char* kFrameKey = "tavik.main.window";
    static constexpr QSize kMinimum{1100, 700};
    static constexpr QSize kDefault{1440, 900};
    static constexpr QColor kBackground{242, 242, 247};

    TavikWindow(ShellModel& model, QWidget* parent = nullptr);

    // Where the window goes: a saved frame that still overlaps the screen's
    // visible area stays; one that lies wholly outside it is centred; without
    // one, the content takes the screen less 60 points each way, between the
    // minimum and 1760 × 1100, centred.
    static QRect placement(std::optional<QRect> saved, std::optional<QRect> visible);
    void restoreFrame();
    void saveFrame() const;

    // Asked when the window is closed: true keeps the program running.
    std::function<bool()> keepRunningOnClose = [] { return false; };
    std::function<void()> onClosed = [] {};

protected:
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    ShellModel& model_;
    bool restoring_ = false;
};

}  // namespace tavik
