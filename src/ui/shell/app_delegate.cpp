#include "ui/shell/app_delegate.h"
#include "ui/board/board_imaging.h"

#include "core/account/account.h"
#include "core/account/onboard_window.h"
#include "core/account/onboarding.h"
#include "core/automations/automation_setup.h"
#include "core/automations/automation_sync.h"
#include "core/board/board_store.h"
#include "core/gateway/gateway_address.h"
#include "core/health/exception_capture.h"
#include "core/health/health_log.h"
#include "core/health/notice_engine.h"
#include "core/health/ops_report.h"
#include "core/health/product_telemetry.h"
#include "core/health/session_snapshots.h"
#include "core/health/store_watch.h"
#include "core/health/test_mode.h"
#include "core/leads/lead_attribution.h"
#include "core/leads/lead_stage_repair.h"
#include "core/leads/leads_startup.h"
#include "core/leads/summary_engine.h"
#include "core/leads/tag_store.h"
#include "core/leads/timeline_tidy.h"
#include "core/messaging/active_thread.h"
#include "core/messaging/alert_taps.h"
#include "core/messaging/contact_catch.h"
#include "core/messaging/ig_hooks.h"
#include "core/messaging/ig_inbound.h"
#include "core/messaging/ig_media_store.h"
#include "core/messaging/ig_pull.h"
#include "core/messaging/ig_share.h"
#include "core/messaging/inbox_model.h"
#include "core/messaging/inbox_startup.h"
#include "core/messaging/instagram_link.h"
#include "core/messaging/intent_tags.h"
#include "core/messaging/message_web_preview_store.h"
#include "core/messaging/outbound.h"
#include "core/messaging/picture_sync.h"
#include "core/messaging/thread_list_lines.h"
#include "core/platform/preferences.h"
#include "core/shell/app_activity.h"
#include "core/shell/board_store_documents.h"
#include "core/shell/boot.h"
#include "core/shell/command_palette.h"
#include "core/shell/delegate_services.h"
#include "core/shell/engine_status.h"
#include "core/shell/inbox_startup_clock.h"
#include "core/shell/inbox_watch.h"
#include "core/shell/launch_tuning.h"
#include "core/shell/link_handover.h"
#include "core/shell/memory_valve.h"
#include "core/shell/reindex_scheduler.h"
#include "core/shell/room_warmup.h"
#include "core/shell/row_heights.h"
#include "core/shell/shell_keys.h"
#include "core/shell/shell_model.h"
#include "core/shell/sound_kit.h"
#include "core/shell/sound_variant.h"
#include "core/shell/workspace_account.h"
#include "core/shell/workspace_backup.h"
#include "core/store/data_store.h"
#include "core/store/tavik_db.h"
#include "core/store/usage_counters.h"
#include "core/sync/os_mirror.h"
#include "core/team/actor.h"
#include "core/team/team_seats.h"
#include "core/team/team_store.h"
#include "core/util/clock.h"
#include "core/util/main_thread.h"
#include "core/util/notification_center.h"
#include "core/util/room_hooks.h"
#include "core/util/serial_queue.h"
#include "core/util/workspace_notifications.h"
#include "ui/automations/automation_sync_indicator.h"
#include "ui/automations/new_automation_sheet.h"
#include "ui/design/art_cache.h"
#include "ui/design/display_font.h"
#include "ui/design/focus_release.h"
#include "ui/design/motion.h"
#include "ui/design/motion_ui.h"
#include "ui/design/os_pill_button.h"
#include "ui/design/widget_frame_link.h"
#include "ui/design/window_frame_meter.h"
#include "ui/health/test_only_marker.h"
#include "ui/leads/conversation_privacy_window.h"
#include "ui/leads/handoff_picker.h"
#include "ui/leads/lead_read_only_notice.h"
#include "ui/leads/os_profile_tab.h"
#include "ui/leads/os_timeline_view.h"
#include "ui/leads/reply_suggestions_row.h"
#include "ui/messaging/draft_polish_preview.h"
#include "ui/messaging/instagram_connect_card.h"
#include "ui/messaging/message_web_thumbnails.h"
#include "ui/messaging/messaging_pictures.h"
#include "ui/messaging/transcript_view.h"
#include "ui/messaging/user_notifications_dbus.h"
#include "ui/shell/boot_veil.h"
#include "ui/shell/inbox_world.h"
#include "ui/shell/instagram_automations_gate.h"
#include "ui/shell/instagram_inbox_gate.h"
#include "ui/shell/key_monitor.h"
#include "ui/shell/lead_pane_views.h"
#include "ui/shell/main_menu.h"
#include "ui/shell/memory_valve_lists.h"
#include "ui/shell/os_room.h"
#include "ui/shell/qt_backup_dialogs.h"
#include "ui/shell/room_account_row.h"
#include "ui/shell/scroll_activity_watch.h"
#include "ui/shell/shell_overlay.h"
#include "ui/shell/tavik_window.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDialog>

#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QStyle>
#include <QThreadPool>
#include <QVBoxLayout>
#include <nlohmann/json.hpp>

#include <iostream>
#include <memory>
#include <thread>

namespace tavik {
namespace {

// The workspace's boards: in the account's private folder, saved on the
// delegate's timers, pictures decoded by Qt.
BoardStore::Options boardOptions(DelayScheduler& scheduler) {
    BoardStore::Options options;
    options.folder = DataStore::nativeDir();
    options.legacyFolder = DataStore::appSupportDir();
    options.scheduler = &scheduler;
    options.imaging = qtBoardImaging();
    return options;
}

}  // namespace

AppDelegate::AppDelegate(Environment environment)
    : env_(std::move(environment)),
      shellModel_(std::make_unique<ShellModel>(ShellModel::launchSectionFrom(env_.arguments))),
      boards_(std::make_unique<BoardStore>(boardOptions(env_.scheduler))),
      store_(std::make_unique<BoardStoreDocuments>(*boards_)) {}

AppDelegate::~AppDelegate() {
    // The Instagram start-up passes finish before anything they use goes.
    instagramStart_.reset();
    // The warm-up and the reindex hold on to the shell; they go first.
    warmup_.reset();
    reindex_.reset();
    // The arrival signal and the automation push pace themselves on this
    // delegate's timers.
    MessagingPictures::uninstall();
    // Composers made after this delegate is gone get no draft preview.
    ComposerView::installPolish({});
    inboxChanges_ = {};
    inboxWatch_.reset();
    // The builders outlive this delegate; the inbox's reads its members.
    OSRoom::setWorldBuilder(OSWorld::inbox, nullptr);
    AutomationSync::configure({});
    delete window_.data();
}

bool AppDelegate::applicationDidFinishLaunching() {
    // The rail's gear opens settings for as long as this delegate lives.
    openSettingsAction() = [this, alive = std::weak_ptr<char>(alive_)] {
        if (!alive.expired()) shellModel_->setSettingsOpen(true);
    };
    attachSteps();
    const bool ran = sequence_.run(env_.variables);
    if (ran) {
        const auto gaps = sequence_.unbuilt();
        if (!gaps.empty()) {
            std::string line = "tavik.native: start-up steps not built yet:";
            for (const auto& step : gaps) line += " " + step;
            std::cerr << line << "\n";
        }
    }
    return ran;
}

void AppDelegate::notYetBuilt(const std::string& what) {
    QMessageBox box(QMessageBox::Warning, QString::fromStdString(what),
                    QStringLiteral("This part of Tavik isn't built yet."), QMessageBox::Ok, window_);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void AppDelegate::attachSteps() {
    auto& s = sequence_;
    // The image cache finds, fetches and forgets media through the messaging
    // room; the store backfill runs once, 45 s after launch.
    s.on("pictureBackfill", [this] {
        MessagingPictures::install(env_.scheduler);
        PictureSync::backfillLater(45);
    });
    s.on("timelineRepair", [] { TimelineTidy::runAfterLaunch(); });
    // The program draws in the light appearance, whatever the desktop's theme.
    s.on("lightAppearance", [] { QApplication::setPalette(QApplication::style()->standardPalette()); });
    s.on("fontsAndMainMenu", [this] {
        DisplayFont::registerFonts();
        installMainMenu();
    });
    s.on("boardDocuments", [this] {
        boards_->load();
        boards_->repairThumbs();
        SessionSnapshots::take();
    });
    s.on("healthLogCallback", [this] {
        watches_.push_back(HealthLog::shared().observeDegraded([this](const std::set<std::string>& areas) {
            std::vector<std::string> sorted(areas.begin(), areas.end());
            MainThread::post(guard_, [this, sorted] { shellModel_->healthDegraded.set(sorted); });
        }));
    });
    s.on("storeWatchCrashReports", [] { StoreWatch::shared().start(); });
    s.on("firstReindex", [this] {
        reindex_ = std::make_unique<ReindexScheduler>(env_.scheduler);
        scheduleReindex(0.1);
    });
    s.on("launchPhasesAndWarmUp", [this] {
        RoomWarmup::Hooks hooks;
        hooks.refreshSettingsInfo = [this] { refreshSettingsInfo(); };
        hooks.sealRowHeights = [] { RowHeights::shared().seal(); };
        warmup_ = std::make_unique<RoomWarmup>(env_.boot, *shellModel_, env_.scheduler, hooks);
        env_.boot.begin();
        warmup_->warmTheApp();
    });
    // A saved board reaches the knowledge index two seconds later; the save
    // state follows the store into the shell.
    s.on("storeSaveCallbacks", [this] {
        boards_->onDidPersist = [this] { scheduleReindex(2); };
        boards_->onSaveStateChange = [this](const std::string& state) { shellModel_->saveState = state; };
    });
    s.on("databaseOpen", [this] { openDatabase(); });
    // The assistant's tag vocabulary, then the sends an earlier run left
    // without an outcome: both quick, right after the store opened.
    s.on("tagSeeding", [] {
        IntentTags::seedIfMissing();
        TagStore::shared().loadAll();
        Outbound::settleInterrupted(TavikDB::shared(), Clock::system().now());
    });
    // Desktop notifications go through the session bus; a click reaches the
    // notification router. Whether one shows depends on the conversation in
    // front: the selected inbox row while the inbox world is shown.
    s.on("notificationCentreDelegate", [this] {
        auto* centre = new DBusUserNotifications(QDBusConnection::sessionBus(), this);
        centre->setClickHandler([](const nlohmann::json& userInfo) { AlertTaps::didReceive(userInfo); });
        UserNotifications::install(centre);
        installActiveThreadProvider([this, alive = std::weak_ptr<char>(alive_)]() -> std::optional<std::string> {
            if (alive.expired() || shellModel_->settingsOpen.get()) return std::nullopt;
            if (shellModel_->osSection.get() != "inbox") return std::nullopt;
            const InboxModel* inbox = InboxModel::live();
            const ThreadRowRef row = inbox ? inbox->selectedRow() : nullptr;
            if (!row || row->threadId.empty()) return std::nullopt;
            return row->threadId;
        });
    });
    s.on("focusRelease", [] { FocusRelease::install(); });
    // Rendering the interface sounds takes a while: off the main thread.
    s.on("interfaceSounds", [] { std::thread([] { SoundKit::shared().prepare(); }).detach(); });
    s.on("mainWindow", [this] { buildMainWindow(); });
    s.on("knowledgeExportCallback",
         [this] { shellModel_->onExportKnowledge = [this](bool) { notYetBuilt("Knowledge export"); }; });
    s.on("windowOnScreen", [this] {
        if (inbox_) inbox_->setShown(true);
        window_->show();
        window_->raise();
        window_->activateWindow();
    });
    s.on("keyMonitor", [this] {
        keys_ = new KeyMonitor([this] { focusInboxSearch(); }, [this] { return escapePeel(); }, this);
        keys_->install();
    });
    s.on("launchReadyAction", [this] {
        watches_.push_back(env_.boot.veilVisible.observe([](bool veiled) {
            if (!veiled) std::cout << "tavik.native: workspace shown" << std::endl;
        }));
        env_.boot.onReady([this] {
            if (!env_.boot.onboardingAtLaunch.get()) shellModel_->raiseWorld(ShellModel::World::os);
        });
    });
    s.on("lookAndFeel", [this] {
        applyPersistedFeel();
        refreshSettingsInfo();
    });
    s.on("scrollWatch", [] { ScrollActivityWatch::installEventWatch(); });
    s.on("memoryValveAndLaunchCounter", [this] {
        MemoryValveLists::startShared();
        watches_.push_back(
            MemoryValve::shared().addReleaser([](const std::string&) { ArtCache::releaseForMemoryPressure(); }));
        UsageCounters::shared().bump("launches", 1);
    });
    s.on("vitalsReports", [] { OpsReport::shared().start(); });
    s.on("productAnalytics", [] {
        const std::string base = GatewayAddress::base();
        if (!GatewayAddress::isValidUrl(base)) return;
        // Connecting asks the gateway and waits: never on the main thread.
        std::thread([base] {
            auto session = Account::load();
            std::optional<std::string> id;
            if (session) id = session->id;
            ProductTelemetry::shared().connect(id, base, TestMode::shared().on());
            // Reports of a crash of an earlier run go out once telemetry is
            // connected (or are dropped when it is off).
            ExceptionCapture::sweep(ProductTelemetry::shared());
        }).detach();
    });
    s.on("supportContext", [this] {
        shellModel_->supportContext = [this, alive = std::weak_ptr<char>(alive_)] {
            if (alive.expired()) return SupportContext{};
            const std::string section = shellModel_->osSection.get();
            return SupportContext{"room", section, section, 0};
        };
    });
    s.on("renderPathLog", [] { std::cerr << "tavik.native: drawing path = Qt Widgets (software raster)\n"; });
    // The shared-post backfill, the event log's repair passes and the
    // missing-cover pass read and rewrite the store: they run off the main
    // thread, and the pull loop starts on the same queue once they are done,
    // then lives as long as the program; the readers' media downloads go to
    // the media queue.
    instagramStart_ = std::make_unique<SerialQueue>("tavik.ig.startup");
    s.on("backfills", [this] {
        instagramStart_->async([] {
            LeadAttribution::backfill();
            LeadStageRepair::runAtLaunch();
            IGShare::installHooks();
            IGShare::shared().backfillExisting();
            IGPull::shared().repair();
            IGShare::shared().fillMissingCovers();
        });
    });
    s.on("instagramPullLoop", [this] {
        instagramStart_->async([] {
            // Contact details that leads type land on the lead; the other hooks stay as installed.
            IGHooks hooks = IGHooks::installed();
            hooks.captureContacts = [](const std::string& text, const std::string& person) {
                return ContactCatch::record(TavikDB::shared(), ContactCatch::scan(text), person, Clock::system());
            };
            IGHooks::install(std::move(hooks));
            // Each cycle of the loop pushes pending automation changes and pulls the engine's results.
            IGPull::shared().setAutomationTick([] { AutomationSync::tick(); });
            IGPull::shared().start();
        });
    });
    // The account's posts are usually read before a picker opens.
    s.on("postsLoad", [this] { env_.scheduler.after(6, [] { IGMediaStore::shared().load(false); }); });
}

void AppDelegate::openDatabase() {
    auto& db = TavikDB::shared();
    db.setWriteEnabled([] { return true; });
    db.setOnFault([](const std::string& area, const std::string& message, bool) {
        std::cerr << "[" << area << "] " << message << "\n";
    });
    // Local commits reach the server through the change-log mirror; rows the
    // mirror itself applied ("remote") are never sent back.
    db.setOnCommitted(
        [](const std::string& table, const std::string& origin) { OSMirror::shared().onCommitted(table, origin); });
    // The launch goes on whatever the open answers: its failures reach the
    // fault callback and the health log.
    db.open();
    // Automation changes reach the server engine on this delegate's timers.
    AutomationSync::configure({&db, &Clock::system(), &env_.scheduler});
    // Automations made before the set-up flag existed count as set up.
    AutomationSetup::backfillExisting();
    // Reload requests reach the live inbox; store changes reach the team
    // mention watch once, whatever inbox models come and go.
    InboxStartup::wire();
    LeadsStartup::wire();
    ConversationPrivacyWindow::install();
    TranscriptView::installReadOnly(
        [](const std::string& person, QWidget* parent) { return new LeadReadOnlyNotice(person, parent); });
    // Link previews under messages: pictures read by Qt, fetches on the pool.
    MessageWebThumbnails::install();
    MessageWebPreviewStore::shared().setRunTask(
        [](std::function<void()> task) { QThreadPool::globalInstance()->start(std::move(task)); });
    ComposerView::installSuggestions(ReplySuggestionsRow::factory());
    DraftPolishPreview::install();
    LeadPaneViews::installTab(PanelTab::timeline, [](const ThreadRowModel& lead, std::int64_t, QWidget* parent) {
        return new OSTimelineView(lead.id, lead.shownName(), parent);
    });
    LeadPaneViews::installTab(PanelTab::profile,
                              [](const ThreadRowModel& lead, std::int64_t revision, QWidget* parent) {
                                  return new OSProfileTab(lead, revision, parent);
                              });
    {
        LeadPaneViews views = LeadPaneViews::installed();
        views.handoffPicker = [](const std::string& personId, const std::string& name, std::function<void()> changed,
                                 QWidget* parent) -> QWidget* {
            return new LeadHandoffPicker(TavikDB::shared(), TeamStore::shared(), personId, name, std::move(changed),
                                         parent);
        };
        LeadPaneViews::install(std::move(views));
    }
    // Fresh reads run on the application's pool, which the application drains
    // as it ends, so no request outlives the program's state.
    SummaryEngine::shared().setRunTask(
        [](std::function<void()> task) { QThreadPool::globalInstance()->start(std::move(task)); });
    TranscriptView::installPrewarm();
    LeadPaneViews::installTranscript([](const TranscriptArgs& a, QWidget* parent) {
        auto* pane =
            new TranscriptView({a.personId, a.threadId, a.avatarSeed, a.avatarPath, a.windowExpiresAt}, {}, parent);
        pane->follow(a.topInset, a.active, a.face);
        return pane;
    });
    mentionFeed_ = InboxStartup::feedMentions(db);
}

void AppDelegate::installMainMenu() {
    if (!window_) {
        window_ = new TavikWindow(*shellModel_);
        window_->keepRunningOnClose = [this] { return env_.keepRunningOnClose; };
        window_->onClosed = [this] { applicationWillTerminate(); };
    }
    MainMenuActions a;
    a.about = [this] {
        QMessageBox::about(window_, QStringLiteral("About Tavik Native"),
                           QStringLiteral("Tavik %1").arg(QString::fromStdString(DelegateServices::appVersion())));
    };
    a.checkForUpdates = [this] { notYetBuilt("Check for Updates"); };
    a.openSettings = [this] { shellModel_->onOpenSettings(SettingsSection::profile); };
    a.hide = [this] { window_->showMinimized(); };
    a.quit = [this] { env_.quit(); };
    a.exportKnowledge = [this] { shellModel_->onExportKnowledge(false); };
    a.exportZip = [this] { shellModel_->onExportKnowledge(true); };
    a.toggleAsk = [this] {
        shellModel_->osSection.set("ask");
        shellModel_->raiseWorld(ShellModel::World::os);
    };
    a.toggleOS = [this] { shellModel_->raiseWorld(ShellModel::World::os); };
    a.togglePerfPanel = [this] {
        const bool open = !shellModel_->perfPanelOpen.get();
        shellModel_->perfPanelOpen.set(open);
        if (open) shellModel_->onRefreshMetrics();
    };
    a.minimize = [this] { window_->showMinimized(); };
    a.zoom = [this] { window_->isMaximized() ? window_->showNormal() : window_->showMaximized(); };
    MainMenu::install(window_, std::move(a));
}

void AppDelegate::buildMainWindow() {
    if (!window_) installMainMenu();
    // The live inbox: built with the window it belongs to; the profile
    // pictures of the people it lists refresh after each publish.
    inbox_ = std::make_unique<InboxModel>(
        InboxModel::Env{TavikDB::shared(), Clock::system(), TeamStore::shared(), &env_.scheduler, [] {
                            static IGInbound inbound(TavikDB::shared(), Clock::system());
                            inbound.refreshAvatars(40, false);
                        }});
    auto* container = new ShellContainerView(window_);
    container->resize(TavikWindow::kDefault);
    // The list's table switch is read once per run: reading it here says in
    // the log at start which list this run uses, whether or not the
    // Instagram gate lets the inbox world be built.
    InboxTableSwitch::forced();
    // The inbox world over the live inbox: list, conversation and lead panel.
    // It redraws through the inbox world's gate and follows the routing's
    // idea of whether the inbox is on screen.
    OSRoom::setWorldBuilder(OSWorld::inbox, [this](const OSRoom::WorldContext& world) -> QWidget* {
        WorldRouting& routing = world.room.routing();
        InboxWorld::Env env;
        env.inboxChanges = &world.room.inbox().willChange;
        env.scheduler = &env_.scheduler;
        env.list.shownAndActive = [this] {
            return roomHost_ && roomHost_->inbox().world == OSWorld::inbox && env_.activity.active();
        };
        env.active = [&routing] { return routing.roomActive(OSWorld::inbox); };
        env.activeChanges = &routing.changed();
        // Behind the Instagram gate: the world opens while an account is linked.
        InstagramInboxGate::Env gate;
        gate.inbox = inbox_.get();
        gate.connect = [&room = world.room] { room.handlers().setAskingConnect(true); };
        gate.buildWorld = [this, env = std::move(env), roomGate = world.gate, &routing](QWidget* parent) {
            return new InboxWorld(*inbox_, roomGate, routing.roomActive(OSWorld::inbox), env, parent);
        };
        return new InstagramInboxGate(std::move(gate));
    });
    OSRoom::Options room;
    room.veilVisible = &env_.boot.veilVisible;
    room.revealClock = InboxStartupClock::sharedIfInstalled();
    room.services.refreshOrganisation = [] { TeamSeats::shared().refresh(); };
    room.account = [] { return WorkspaceAccount::current(); };
    room.instagram = &InstagramLink::shared();
    room.services.shouldAskConnect = [] { return InstagramConnectCard::shouldAsk(); };
    // Until the automations room exists, its empty room carries the sync
    // badge at its top (on Qt timers of its own: the builder outlives us).
    OSRoom::setWorldBuilder(OSWorld::automations, [](const OSRoom::WorldContext& context) -> QWidget* {
        InstagramAutomationsGate::Env gate;
        gate.connect = [&room = context.room] { room.handlers().setAskingConnect(true); };
        gate.buildRoom = [world = context.world](QWidget* parent) {
            QWidget* empty = OSRoom::emptyRoom(world, parent);
            if (auto* column = qobject_cast<QVBoxLayout*>(empty->layout()))
                column->insertWidget(0, new AutomationSyncIndicator(nullptr, empty), 0, Qt::AlignRight | Qt::AlignTop);
            // A new automation starts in the template gallery; making one or
            // closing it puts the sheet away.
            auto* create = new OSPillButton({.glyph = QStringLiteral("plus"),
                                             .label = QStringLiteral("New automation"),
                                             .filled = true,
                                             .height = 36},
                                            [empty](const OSPillButton::Done& done) {
                                                auto sheet = std::make_shared<QPointer<QDialog>>();
                                                const auto dismiss = [sheet] {
                                                    if (*sheet) (*sheet)->close();
                                                };
                                                *sheet = NewAutomationSheet::present(
                                                    empty, [dismiss](const std::string&) { dismiss(); }, dismiss);
                                                done();
                                            });
            if (auto* column = qobject_cast<QVBoxLayout*>(empty->layout()))
                column->insertWidget(column->count() - 1, create, 0, Qt::AlignHCenter);
            return empty;
        };
        return new InstagramAutomationsGate(std::move(gate));
    });
    roomHost_ = new OSRoom(*shellModel_, env_.scheduler, std::move(room), container);
    inboxChanges_ = inbox_->observe([this] { roomHost_->inbox().willChange.notify(); });
    inboxWatch_ = std::make_unique<InboxWatch>(
        InboxWatch::Env{*inbox_,
                        env_.scheduler,
                        [this](std::optional<int> n) { roomHost_->routing().setInboxCount(n); },
                        [this](int n) { roomHost_->routing().setMentions(n); },
                        {},
                        {},
                        {}});
    roomHost_->setGeometry(container->rect());
    WindowFrameMeter::shared().attach(std::make_shared<WidgetFrameLinkHost>(roomHost_));
    wireShell();
    const bool showsWorkspace = !Onboarding::neededAtLaunch();
    overlay_ = new ShellOverlay(
        *shellModel_, env_.boot.veilVisible,
        [this, showsWorkspace](QWidget* parent) {
            BootVeilModel::Inputs in;
            in.hold = env_.tuning.hold();
            in.exitSlowMo = env_.tuning.exitSlowMo();
            in.showsWorkspace = showsWorkspace;
            in.selection = shellModel_->osSection.get();
            in.reduceMotion = OSMotion::reduce();
            Boot& boot = env_.boot;
            return new BootVeil(
                env_.scheduler, in, boot.ready, [&boot] { boot.liftVeil(); }, parent);
        },
        OnboardWindow::shared(), container);
    overlay_->setGeometry(container->rect());
    overlay_->setMarker(new TestOnlyMarker(TestMode::shared(), overlay_));
    overlay_->defersTo = [this](QPoint p) { return roomHost_->childAt(roomHost_->mapFromParent(p)) != nullptr; };
    if (InboxStartupClock* clock = InboxStartupClock::sharedIfInstalled()) {
        // The overlay's stack stays out of sight while the reveal holds the inbox.
        overlay_->revealHolds = [clock] { return clock->holdsInbox(); };
        revealHoldWatch_ = env_.boot.veilVisible.observe([this](bool) { overlay_->refreshHold(); });
        overlay_->refreshHold();
    }
    window_->setCentralWidget(container);
    window_->restoreFrame();
    // The backstop that lifts the veil waits for the program to be active.
    // Leaving the program writes the boards' pending edits at once.
    auto track = [this](Qt::ApplicationState state) {
        env_.activity.setActive(state == Qt::ApplicationActive);
        if (state != Qt::ApplicationActive) boards_->flushPendingWrites();
    };
    connect(qApp, &QGuiApplication::applicationStateChanged, this, track);
    track(QGuiApplication::applicationState());
}

void AppDelegate::wireShell() {
    ShellModel& shell = *shellModel_;
    shell.writeEnabled.set(store_->writeEnabled());
    shell.onToggleWrite = [this](bool on) { shellModel_->writeEnabled.set(backup_->attemptWrite(on)); };
    shell.onExport = [this] { backup_->exportBackup(); };
    shell.onImport = [this] { backup_->importBackup(); };
    // Views that take clicks over the pass-through areas claim their frames here.
    ClickClaims::install({[this, alive = std::weak_ptr<char>(alive_)](const std::string& key, const QRectF& r) {
                              if (!alive.expired()) shellModel_->claim(key, {r.x(), r.y(), r.width(), r.height()});
                          },
                          [this, alive = std::weak_ptr<char>(alive_)](const std::string& key) {
                              if (!alive.expired()) shellModel_->unclaim(key);
                          }});
    shell.onPaletteSearch = [](const std::string& query) { return CommandPalette::search(query); };
    shell.onPaletteRun = [this](const PaletteResult& result) {
        CommandPalette::run(result, *shellModel_, Actor::role());
    };
    shell.onRefreshMetrics = [this] { refreshMetrics(); };
    shell.saveState = boards_->saveStateNow();
    shell.onAskAboutAnalysis = [this](const std::string&) {
        shellModel_->analysisOpen.set(false);
        shellModel_->askSection.set("ask");
        shellModel_->osSection.set("ask");
        shellModel_->raiseWorld(ShellModel::World::os);
    };
    shell.onOpenFullAnalysis = [this](const std::string&) { shellModel_->analysisOpen.set(false); };
    shell.onOpenSettings = [this](SettingsSection section) {
        shellModel_->settingsSection.set(section);
        refreshSettingsInfo();
        shellModel_->setSettingsOpen(true);
    };
    shell.onCloseSettings = [this] { shellModel_->setSettingsOpen(false); };
    NoticeEngine::shared().start();
    RoomHooks::installOpenRoom([this, alive = std::weak_ptr<char>(alive_)](const std::string& section,
                                                                           const std::optional<std::string>& threadId) {
        if (alive.expired()) return;
        reopen();
        shellModel_->raiseWorld(ShellModel::World::os);
        shellModel_->osSection.set(section);
        if (threadId) {
            MainThread::post(guard_, [thread = *threadId] {
                NotificationCenter::defaultCenter().post(workspace::inboxOpenThread, {{workspace::kObjectKey, thread}});
            });
        }
    });
    // The focused-room hook stays uninstalled until the inbox and the team
    // room can say what they show; until then nothing counts as on screen.
    shell.onSoundPreview = [](const std::string& name) { SoundKit::shared().play(soundVariantFromText(name)); };
    shell.onSoundSelect = [this](const std::string& name) {
        const SoundVariant variant = soundVariantFromText(name);
        SoundKit::shared().select(variant);
        Preferences::standard().set(DelegateServices::kSoundKey, name);
        shellModel_->soundVariant.set(name);
        SoundKit::shared().play(variant);
    };
    shell.onHapticsToggle = [this](bool on) {
        Preferences::standard().set(DelegateServices::kHapticsKey, on);
        shellModel_->hapticsOn.set(on);
    };
    shell.onRefreshEngine = [this] { refreshEngineStatus(); };
    dialogs_ = std::make_unique<QtBackupDialogs>([this] { return window_.data(); });
    backup_ = std::make_unique<WorkspaceBackup>(*store_, *dialogs_);
}

void AppDelegate::reopen() {
    if (!window_) return;
    if (window_->isMinimized()) window_->showNormal();
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void AppDelegate::openLinks(const std::string& message) {
    static const char* const kRouteNames[] = {"sign-in", "no sign-in waiting", "widget", "widgets not available",
                                              "ignored"};
    for (const auto& link : LinkHandover::accept(message)) {
        const auto route = LinkHandover::route(link);
        // The scheme only: a sign-in link carries a one-time code.
        std::cout << "tavik.native: link from another start: " << link.substr(0, link.find(':')) << " -> "
                  << kRouteNames[static_cast<int>(route)] << std::endl;
    }
}

bool AppDelegate::escapePeel() { return tavik::escapePeel(*shellModel_).has_value(); }

void AppDelegate::focusInboxSearch() { tavik::focusInboxSearch(*shellModel_, env_.scheduler); }

void AppDelegate::applicationWillTerminate() {
    if (window_) window_->saveFrame();
    boards_->flushPendingWrites();
    IGPull::shared().stop();
    OSMirror::shared().close();
}

void AppDelegate::scheduleReindex(double seconds) {
    if (reindex_) reindex_->scheduleReindex(seconds);
}

void AppDelegate::refreshSettingsInfo() {
    shellModel_->appVersion.set(DelegateServices::appVersion());
    shellModel_->dataDirPath.set(DataStore::nativeDir().string());
    refreshEngineStatus();
}

void AppDelegate::refreshEngineStatus() {
    shellModel_->brainPresent.set(EngineStatus::brainPresent());
    // The probe waits up to 0.7 s for a local service: off the main thread;
    // the last answer to arrive wins.
    std::thread([this, guard = guard_] {
        auto status = EngineStatus::probe();
        MainThread::post(guard, [this, status] { shellModel_->brainStatus.set(status); });
    }).detach();
}

void AppDelegate::refreshMetrics() {
    auto& meter = WindowFrameMeter::shared();
    meter.wake();
    PerfMetrics& m = shellModel_->perfMetrics;
    m.fps.set(meter.fps());
    m.renderMs.set(0.0);
    m.linkParked.set(!meter.running());
    m.framesDrawn.set(int(meter.framesDrawn()));
}

void AppDelegate::applyPersistedFeel() {
    const auto feel = DelegateServices::persistedFeel();
    SoundKit::shared().select(soundVariantFromText(feel.soundName));
    shellModel_->soundVariant.set(feel.soundName);
    shellModel_->hapticsOn.set(feel.haptics);
}

}  // namespace tavik
