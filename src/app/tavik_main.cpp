// The desktop program's entry: wiring only.
#include "core/account/account_session.h"
#include "core/account/account_startup.h"
#include "core/account/apple_web_auth.h"
#include "core/health/exception_capture.h"
#include "core/health/health_log.h"
#include "core/platform/preferences.h"
#include "core/platform/url_opener.h"
#include "core/shell/app_activity.h"
#include "core/shell/app_identity.h"
#include "core/shell/boot.h"
#include "core/shell/external_ai_gate.h"
#include "core/shell/launch_tuning.h"
#include "core/shell/link_handover.h"
#include "core/shell/sound_kit.h"
#include "core/team/team_startup.h"
#include "ui/account/apple_browser_wait_dialog.h"
#include "ui/account/qt_url_opener.h"
#include "ui/account/security_sheet_window.h"
#include "ui/design/motion.h"
#include "ui/design/qt_delay_scheduler.h"
#include "ui/design/qt_main_thread.h"
#include "ui/shell/app_delegate.h"
#include "ui/shell/inbox_startup_reveal.h"
#include "ui/shell/launch_scene.h"
#include "ui/shell/qt_sound_output.h"
#include "ui/shell/single_instance.h"
#include "ui/shell/startup_skeleton.h"
#include "ui/shell/tavik_window.h"
#include "ui/shell/tray_item.h"
#include "ui/shell/workspace_launch_sidebar.h"
#include "ui/team/team_image_decoder.h"

#include <QApplication>

#include <QSocketNotifier>
#include <nlohmann/json.hpp>

#include <unistd.h>
#include <csignal>
#include <cstdlib>
#include <iostream>

extern char** environ;

using namespace tavik;

namespace {

int quitPipe[2] = {-1, -1};

// A desktop session that ends sends SIGTERM: quit the way the menu does, so
// pending work is written and the program exits normally.
void quitOnTerminate(QApplication& app) {
    if (::pipe(quitPipe) != 0) return;
    std::signal(SIGTERM, [](int) {
        const char byte = 1;
        [[maybe_unused]] auto ignored = ::write(quitPipe[1], &byte, 1);
    });
    auto* notifier = new QSocketNotifier(quitPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] { QApplication::quit(); });
}

std::vector<std::string> argumentsOf(int argc, char** argv) { return {argv, argv + argc}; }

class FirstFrameProbe : public QObject {
public:
    FirstFrameProbe(QWidget* window, QObject* parent) : QObject(parent), window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Paint && !said_ && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == window_) {
            said_ = true;
            std::cout << "tavik.native: first frame" << std::endl;
            QMetaObject::invokeMethod(qApp, &QApplication::quit, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, e);
    }

private:
    QWidget* window_;
    bool said_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    // Before anything else is touched: the external AI connection mode is refused.
    if (auto refusal = ExternalAIGate::check(argc, argv, environ)) {
        MCPStdio::log(refusal->message);
        return refusal->exitStatus;
    }
    // Preferences of the program's earlier name are carried over once, before
    // anything reads them.
    AppIdentity::preparePreferences();
    // From here an uncaught exception or a fatal signal leaves a report for
    // the next start.
    ExceptionCapture::install();

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavik"));
    QApplication::setDesktopFileName(QStringLiteral("tavik"));
    QtMainThread::install();

    // One program per user: a second start hands its links over and ends.
    const auto arguments = argumentsOf(argc, argv);
    const auto links = LinkHandover::linksIn(arguments);
    AppDelegate* delegate = nullptr;
    SingleInstance instance(qsizetype(LinkHandover::kMaxMessageBytes), [&delegate](const QByteArray& message) {
        if (!delegate) return;
        delegate->reopen();
        delegate->openLinks(message.toStdString());
    });
    if (!instance.listen()) {
        const std::string message = LinkHandover::compose(links).value_or("");
        if (SingleInstance::sendToRunning(QByteArray::fromStdString(message))) return 0;
        std::cerr << "tavik.native: another Tavik is starting; try again in a moment\n";
        return 1;
    }

    // A restart starts this executable again with these arguments.
    AccountSession::setArguments(argc, argv);
    AccountSession::installQuit([] { QMetaObject::invokeMethod(qApp, &QApplication::quit, Qt::QueuedConnection); });
    // Who is signed in: the keyring credential, the saved session and the
    // workspace identity, before anything picks the workspace folder.
    AccountStartup::wire();
    // The roster: an unreadable keyring is told from nobody signed in, and
    // team rows the mirror brings reload the shared roster.
    TeamStartup::wire();
    // Documents and secrets the store could not keep show as degraded areas.
    HealthLog::shared().collectStoreFaults();
    // Desktop services behind the account and team screens.
    static QtUrlOpener opener;
    UrlOpener::use(&opener);
    QtSecuritySheetHost::install();
    TeamImageDecoder::install();
    AppleWebAuth::installBrowserWait([] { return std::make_unique<AppleBrowserWaitDialog>(); });
    OSMotion::installReduceSource({
        [] { return Preferences::standard().boolean(OSMotion::reducePreferenceKey()); },
        [](bool on) { return Preferences::standard().set(OSMotion::reducePreferenceKey(), on); },
    });

    SoundKit::install(std::make_shared<QtSoundOutput>(), QtSoundOutput::shippedSoundsFolder());
    QtDelayScheduler scheduler;
    Boot::installSharedScheduler(scheduler);
    // The startup reveal's clock exists before any piece of the workspace is built.
    InboxStartupReveal::installShared(scheduler, Boot::shared(), LaunchTuning::shared(), AppActivity::shared(),
                                      arguments);
    LaunchSceneParts sceneParts;
    sceneParts.skeleton = &InboxStartupSkeleton::make;
    sceneParts.sidebar = WorkspaceLaunchSidebar::part();
    TavikLaunchScene::installParts(std::move(sceneParts));
    // Closing the window keeps the program running only where a tray item
    // can bring it back.
    std::unique_ptr<TrayItem> tray(TrayItem::make(
        [&delegate] {
            if (delegate) delegate->reopen();
        },
        [] { QApplication::quit(); }, nullptr));
    AppDelegate::Environment env{
        scheduler, Boot::shared(),  LaunchTuning::shared(),      AppActivity::shared(), arguments,
        {},        tray != nullptr, [] { QApplication::quit(); }};
    AppDelegate app_delegate(std::move(env));
    delegate = &app_delegate;
    quitOnTerminate(app);
    QObject::connect(&app, &QApplication::aboutToQuit, [&] { app_delegate.applicationWillTerminate(); });
    if (!app_delegate.applicationDidFinishLaunching()) return 0;
    if (!links.empty()) app_delegate.openLinks(*LinkHandover::compose(links));
    // The start-up benchmark asks the program to say when its window first
    // painted and to end there.
    if (std::getenv("TAVIK_FIRST_FRAME_EXIT")) {
        app.installEventFilter(new FirstFrameProbe(app_delegate.window(), &app));
    }
    const int status = QApplication::exec();
    delegate = nullptr;
    return status;
}
