#include "ui/shell/main_menu.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QMetaObject>
#include <QWidget>

namespace tavik {

namespace {

QAction* addMenuItem(QMenu* menu, const QString& title, const QKeySequence& keys, std::function<void()> run) {
    QAction* action = menu->addAction(title);
    if (!keys.isEmpty()) {
        action->setShortcut(keys);
        action->setShortcutContext(Qt::ApplicationShortcut);
    }
    QObject::connect(action, &QAction::triggered, menu, [run = std::move(run)] { run(); });
    return action;
}

// Edit commands go to whichever widget has the keyboard focus, when it
// knows the command.
void sendToFocus(const char* slot) {
    if (QWidget* focus = QApplication::focusWidget()) QMetaObject::invokeMethod(focus, slot);
}

}  // namespace

QMenuBar* MainMenu::install(QMainWindow* window, MainMenuActions a) {
    QMenuBar* bar = window->menuBar();
    bar->clear();

    QMenu* app = bar->addMenu(QStringLiteral("Tavik"));
    addMenuItem(app, QStringLiteral("About Tavik Native"), {}, a.about);
    addMenuItem(app, QStringLiteral("Check for Updates…"), {}, a.checkForUpdates);
    app->addSeparator();
    addMenuItem(app, QStringLiteral("Settings…"), QKeySequence(Qt::CTRL | Qt::Key_Comma), a.openSettings);
    app->addSeparator();
    addMenuItem(app, QStringLiteral("Hide Tavik Native"), QKeySequence(Qt::CTRL | Qt::Key_H), a.hide);
    app->addSeparator();
    addMenuItem(app, QStringLiteral("Quit Tavik Native"), QKeySequence(Qt::CTRL | Qt::Key_Q), a.quit);

    QMenu* file = bar->addMenu(QStringLiteral("File"));
    addMenuItem(file, QStringLiteral("Export to Obsidian…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E),
                a.exportKnowledge);
    addMenuItem(file, QStringLiteral("Export as Zip…"), {}, a.exportZip);

    QMenu* edit = bar->addMenu(QStringLiteral("Edit"));
    addMenuItem(edit, QStringLiteral("Cut"), QKeySequence(Qt::CTRL | Qt::Key_X), [] { sendToFocus("cut"); });
    addMenuItem(edit, QStringLiteral("Copy"), QKeySequence(Qt::CTRL | Qt::Key_C), [] { sendToFocus("copy"); });
    addMenuItem(edit, QStringLiteral("Paste"), QKeySequence(Qt::CTRL | Qt::Key_V), [] { sendToFocus("paste"); });
    edit->addSeparator();
    addMenuItem(edit, QStringLiteral("Select All"), QKeySequence(Qt::CTRL | Qt::Key_A),
                [] { sendToFocus("selectAll"); });
    // The text widgets handle these keys themselves; the menu items are there
    // to be found and clicked.
    for (QAction* action : edit->actions()) action->setShortcutContext(Qt::WidgetShortcut);

    QMenu* view = bar->addMenu(QStringLiteral("View"));
    addMenuItem(view, QStringLiteral("Ask Tavik"), QKeySequence(Qt::CTRL | Qt::Key_O), a.toggleAsk);
    addMenuItem(view, QStringLiteral("Sales"), QKeySequence(Qt::CTRL | Qt::Key_G), a.toggleOS);
    view->addSeparator();
    addMenuItem(view, QStringLiteral("Performance"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P), a.togglePerfPanel);

    QMenu* windows = bar->addMenu(QStringLiteral("Window"));
    addMenuItem(windows, QStringLiteral("Minimize"), QKeySequence(Qt::CTRL | Qt::Key_M), a.minimize);
    addMenuItem(windows, QStringLiteral("Zoom"), {}, a.zoom);

    bar->addMenu(QStringLiteral("Help"));
    return bar;
}

}  // namespace tavik
