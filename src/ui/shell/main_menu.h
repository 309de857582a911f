#pragma once
// The window's menu bar. Ctrl stands where the menus of other desktops put
// Command. Items act through the callbacks the program gives.
#include <QKeySequence>

#include <functional>

class QMainWindow;
class QMenuBar;

namespace tavik {

struct MainMenuActions {
    std::function<void()> about = [] {};
    std::function<void()> checkForUpdates = [] {};
    std::function<void()> openSettings = [] {};
    std::function<void()> hide = [] {};
    std::function<void()> quit = [] {};
    std::function<void()> exportKnowledge = [] {};
    std::function<void()> exportZip = [] {};
    std::function<void()> toggleAsk = [] {};
    std::function<void()> toggleOS = [] {};
    std::function<void()> togglePerfPanel = [] {};
    std::function<void()> minimize = [] {};
    std::function<void()> zoom = [] {};
};

class MainMenu {
public:
    // Builds the menus into the window's menu bar.
    static QMenuBar* install(QMainWindow* window, MainMenuActions actions);
};

}  // namespace tavik
