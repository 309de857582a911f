#include "ui/shell/app_delegate.h"
#include "core/gateway/account_credential.h"
#include "core/gateway/gateway_address.h"
#include "core/leads/assignment_editor.h"
#include "core/leads/assignment_policy.h"
#include "core/leads/assignment_shares.h"
#include "core/leads/private_leads.h"
#include "core/messaging/inbox_model.h"
#include "core/messaging/instagram_link.h"
#include "core/messaging/public_preview_request.h"
#include "core/net/public_host_guard.h"
#include "core/platform/preferences.h"
#include "core/shell/app_activity.h"
#include "core/shell/boot.h"
#include "core/shell/launch_sequence.h"
#include "core/shell/launch_tuning.h"
#include "core/shell/shell_model.h"
#include "core/store/demo_seed.h"
#include "core/store/tavik_db.h"
#include "core/team/actor.h"
#include "core/team/os_world.h"
#include "core/util/delay_scheduler.h"
#include "core/util/main_thread.h"
#include "core/util/notification_center.h"
#include "core/util/room_hooks.h"
#include "core/util/workspace_notifications.h"
#include "shell/ui/program_fixture.h"
#include "support/qt/animation_clock.h"
#include "support/qt/shots.h"
#include "support/test_gateway.h"
#include "ui/automations/new_automation_sheet.h"
#include "ui/design/composer.h"
#include "ui/design/os_button.h"
#include "ui/design/os_pill_button.h"
#include "ui/design/placeholder.h"
#include "ui/leads/assignment_pieces.h"
#include "ui/leads/assignment_settings.h"
#include "ui/leads/conversation_privacy_window.h"
#include "ui/leads/handoff_picker.h"
#include "ui/leads/lead_read_only_notice.h"
#include "ui/leads/os_profile_tab.h"
#include "ui/leads/os_timeline_view.h"
#include "ui/leads/read_card.h"
#include "ui/leads/sales_evidence_card.h"
#include "ui/messaging/composer_view.h"
#include "ui/messaging/inbox_bulk_bar.h"
#include "ui/messaging/inbox_filter_panel.h"
#include "ui/messaging/inbox_list_toolbar.h"
#include "ui/messaging/inbox_saved_views.h"
#include "ui/messaging/instagram_connect_card.h"
#include "ui/messaging/instagram_reconnect_notice.h"
#include "ui/messaging/instagram_setup_card.h"
#include "ui/messaging/message_web_preview.h"
#include "ui/messaging/message_web_text.h"
#include "ui/messaging/os_search_bar.h"
#include "ui/messaging/os_search_field.h"
#include "ui/messaging/scheduler_card.h"
#include "ui/messaging/search_filter_button.h"
#include "ui/messaging/thread_list.h"
#include "ui/messaging/transcript_view.h"
#include "ui/shell/header_glyph.h"
#include "ui/shell/inbox_world.h"
#include "ui/shell/instagram_inbox_gate.h"
#include "ui/shell/os_context_panel.h"
#include "ui/shell/os_conversation.h"
#include "ui/shell/os_resident_layout.h"
#include "ui/shell/os_room.h"
#include "ui/shell/os_tabs.h"
#include "ui/shell/room_account_row.h"
#include "ui/shell/room_shell.h"
#include "ui/shell/settings_panel.h"
#include "ui/shell/shell_overlay.h"
#include "ui/shell/tavik_window.h"
#include "ui/shell/workspace_rail.h"
#include "ui/shell/workspace_tab.h"
#include "ui/team/team_slot_menu.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPointer>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <filesystem>
#include <functional>

using namespace tavik;

using namespace tavik::test;

TEST(AppDelegateTest, LaunchRunsTheStepsInOrderShowsTheWindowAndLiftsTheVeil) {
    Launch launch({"tavik", "-tavik.section", "team"});
    ASSERT_TRUE(launch.delegate.applicationDidFinishLaunching());
    const auto& steps = LaunchSequence::steps();
    EXPECT_EQ(launch.delegate.launch().ran(), std::vector<std::string>(steps.begin(), steps.end()));

    TavikWindow* window = launch.delegate.window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    QStringList menus;
    for (QAction* a : window->menuBar()->actions()) menus << a->text();
    EXPECT_EQ(menus, QStringList({"Tavik", "File", "Edit", "View", "Window", "Help"}));
    EXPECT_TRUE(std::filesystem::exists(TavikDB::shared().file()));

    // The veil covers the workspace until the launch is ready.
    EXPECT_TRUE(launch.boot.veilVisible.get());
    EXPECT_NE(launch.delegate.overlay()->veil(), nullptr);
    launch.pass(6);
    EXPECT_TRUE(launch.boot.ready.get());
    EXPECT_FALSE(launch.boot.veilVisible.get());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(launch.delegate.overlay()->veil(), nullptr);
    EXPECT_EQ(launch.delegate.shellModel().osSection.get(), "team");
    const OSResidentLayout* team = launch.delegate.roomHost()->slot(OSWorld::team);
    ASSERT_NE(team, nullptr);
    EXPECT_TRUE(team->isVisible());
    EXPECT_EQ(team->content()->findChild<Placeholder*>()->accessibleDescription(), "team");
    test::saveShot(window, "main-window-team");
    // The navigation lists exactly the worlds offered to this person, then Ask.
    std::vector<std::string> listed, expected;
    for (const WorkspaceTab* tab : launch.delegate.roomHost()->roomShell()->rail()->tabs()) {
        listed.push_back(tab->section().title + "|" + tab->section().glyph.value_or(""));
    }
    for (OSWorld world : OSWorld::forActor())
        expected.push_back(std::string(world.title()) + "|" + std::string(world.glyph()));
    expected.push_back("Ask Tavik|circle.hexagonpath");
    EXPECT_EQ(listed, expected);

    // Escape closes the palette; a second Escape has nothing to close.
    launch.delegate.shellModel().paletteOpen.set(true);
    // Keys go where the focus is, as they do for the person typing.
    auto focused = [window] { return QApplication::focusWidget() ? QApplication::focusWidget() : window; };
    QTest::keyClick(focused(), Qt::Key_Escape);
    EXPECT_FALSE(launch.delegate.shellModel().paletteOpen.get());
    EXPECT_FALSE(launch.delegate.escapePeel());
    // Ctrl+Shift+K still jumps to the inbox.
    QTest::keyClick(focused(), Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(launch.delegate.shellModel().osSection.get(), "inbox");

    // Notifications and widgets open a room, and a conversation on the next turn.
    std::vector<std::string> opened;
    auto watch = NotificationCenter::defaultCenter().addObserver(
        workspace::inboxOpenThread,
        [&](const NotificationCenter::UserInfo& info) { opened.push_back(info.at(workspace::kObjectKey)); });
    EXPECT_TRUE(RoomHooks::openRoom("team", "t-1"));
    EXPECT_EQ(launch.delegate.shellModel().osSection.get(), "team");
    EXPECT_TRUE(opened.empty());
    MainThread::drain();
    EXPECT_EQ(opened, std::vector<std::string>{"t-1"});
    RoomHooks::openRoom("inbox");
    MainThread::drain();
    EXPECT_EQ(opened.size(), 1u);

    // A conversation's privacy button asks through the window the program
    // installed, over the main window; declining changes nothing.
    ASSERT_TRUE(Actor::isOwner());
    PrivateLeads::toggle("t-x", "p-x", "Ann Lee", "annlee", false);
    QPointer<QDialog> privacy = ConversationPrivacyWindow::current();
    ASSERT_NE(privacy, nullptr);
    EXPECT_EQ(privacy->windowModality(), Qt::WindowModal);
    EXPECT_EQ(privacy->parentWidget(), window);
    privacy->reject();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(privacy.isNull());

    for (QAction* menu : window->menuBar()->actions()) {
        for (QAction* item : menu->menu()->actions()) {
            if (item->text() == "Quit Tavik Native") item->trigger();
        }
    }
    EXPECT_EQ(launch.quits, 1);
}

TEST(AppDelegateTest, TheInboxRoomShowsTheConversationColumnAndCtrlKFocusesItsSearch) {
    InstagramAt instagram(true);
    Launch launch({"tavik", "-tavik.section", "team"});
    ASSERT_TRUE(instagram.launch(launch));
    InboxModel* inbox = seedInboxRoom(launch, 4);
    ASSERT_NE(inbox, nullptr);
    const OSResidentLayout* slot = launch.delegate.roomHost()->slot(OSWorld::inbox);
    ASSERT_NE(slot, nullptr);
    auto* list = slot->content()->findChild<ThreadList*>();
    if (!list) list = qobject_cast<ThreadList*>(slot->content());
    ASSERT_NE(list, nullptr);

    // From another world, Ctrl+K brings the inbox forward and focuses its search.
    TavikWindow* window = launch.delegate.window();
    auto focused = [window] { return QApplication::focusWidget() ? QApplication::focusWidget() : window; };
    QTest::keyClick(focused(), Qt::Key_K, Qt::ControlModifier);
    launch.pass(0.5);
    EXPECT_EQ(launch.delegate.shellModel().osSection.get(), "inbox");
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), list->toolbar()->searchBar()->field()->editor());
    EXPECT_GE(list->lines().size(), 4u);
    test::advanceAnimations(1000);
    test::saveShot(window, "main-window-inbox");
}

TEST(AppDelegateTest, TheInboxWorldShowsListConversationAndLeadPanel) {
    InstagramAt instagram(true);
    Launch launch({"tavik", "-tavik.section", "inbox"});
    ASSERT_TRUE(instagram.launch(launch));
    InboxModel* inbox = seedInboxRoom(launch, 4);
    ASSERT_NE(inbox, nullptr);
    TavikWindow* window = launch.delegate.window();
    auto* world = showInboxWorld(launch);
    ASSERT_NE(world, nullptr);
    for (QWidget* card : {world->listCard(), world->conversationCard(), world->panelColumn()})
        EXPECT_TRUE(card->isVisible()) << card->objectName().toStdString();

    // Choosing a row shows its conversation with the header, and its panel.
    ThreadList* list = world->list();
    ThreadRowRef row = pickInboxRow(launch, *inbox, *world, "inbox-room-1");
    ASSERT_NE(row, nullptr);
    OSConversation* conversation = world->conversation(row->id);
    ASSERT_NE(conversation, nullptr);
    EXPECT_TRUE(conversation->isVisible());
    ASSERT_NE(conversation->header(), nullptr);
    EXPECT_TRUE(conversation->header()->isVisible());
    ASSERT_NE(world->panel(row->id), nullptr);
    EXPECT_TRUE(world->panel(row->id)->isVisible());
    test::advanceAnimations(1000);
    test::saveShot(window, "main-window-inbox-world");
    test::saveShot(window, "main-window-inbox-world", 2.0);

    // The owner's privacy glyph asks to hide the conversation.
    HeaderGlyph* privacy = nullptr;
    for (HeaderGlyph* glyph : conversation->glyphs())
        if (glyph->spec().title == "Hide lead") privacy = glyph;
    ASSERT_NE(privacy, nullptr);
    privacy->click();
    launch.pass(0.2);
    ASSERT_NE(ConversationPrivacyWindow::current(), nullptr);
    ConversationPrivacyWindow::current()->close();
    launch.pass(0.2);

    // The column's own panels open from inside the world.
    OSSearchBar* search = list->toolbar()->searchBar();
    search->field()->filterButton()->click();
    launch.pass(0.2);
    ASSERT_NE(search->filterPopover(), nullptr);
    auto* filters = search->filterPopover()->findChild<InboxFilterPanel*>();
    ASSERT_NE(filters, nullptr);
    filters->openHidden();
    launch.pass(0.2);
    EXPECT_NE(filters->hiddenPopover(), nullptr);
    search->filterPopover()->close();
    launch.pass(0.2);
    list->toolbar()->savedViews()->open();
    launch.pass(0.2);
    ASSERT_NE(list->toolbar()->savedViews()->popover(), nullptr);
    list->toolbar()->savedViews()->popover()->close();
    list->pick(row, Qt::ControlModifier);
    launch.pass(0.3);
    EXPECT_TRUE(list->bulkBar()->isVisible());
    inbox->clearMarks();

    // Hidden lead details give the conversation the room; the switch is
    // put back for the next test in this process.
    world->toggleDetails();
    test::advanceAnimations(1000);
    launch.pass(0.3);
    EXPECT_EQ(world->panelColumn()->width(), 0);
    test::saveShot(window, "main-window-inbox-world-no-details");
    test::saveShot(window, "main-window-inbox-world-no-details", 2.0);
    world->toggleDetails();
}

TEST(AppDelegateTest, TestHostStartsNothing) {
    ManualDelayScheduler clock;
    LaunchTuning tuning([](const std::string&) { return std::optional<std::string>(); });
    AppActivity activity(true);
    Boot boot(clock, tuning, activity, Launch::bootOptions());
    AppDelegate delegate(AppDelegate::Environment{clock,
                                                  boot,
                                                  tuning,
                                                  activity,
                                                  {"tavik"},
                                                  [](const std::string& name) {
                                                      return name == LaunchSequence::kTestHostVariable
                                                                 ? std::optional<std::string>("1")
                                                                 : std::nullopt;
                                                  },
                                                  false,
                                                  [] {}});
    EXPECT_FALSE(delegate.applicationDidFinishLaunching());
    EXPECT_EQ(delegate.window(), nullptr);
    EXPECT_FALSE(boot.ready.get());
}

TEST(AppDelegateTest, TheRailGearOpensSettingsWhileTheDelegateLives) {
    {
        Launch launch({"tavik"});
        ASSERT_TRUE(launch.delegate.applicationDidFinishLaunching());
        ASSERT_TRUE(openSettingsAction());
        EXPECT_FALSE(launch.delegate.shellModel().settingsOpen.get());
        openSettingsAction()();
        EXPECT_TRUE(launch.delegate.shellModel().settingsMounted.get());
        launch.pass(0.2);
        EXPECT_TRUE(launch.delegate.shellModel().settingsOpen.get());
    }
    // The delegate is gone: the gear does nothing.
    openSettingsAction()();
    openSettingsAction() = nullptr;
}

TEST(AppDelegateTest, NotConnectedShowsTheInboxCardAndOffersTheOwnerTheConnectCard) {
    InstagramAt instagram(false);
    Launch launch({"tavik", "-tavik.section", "inbox"});
    ASSERT_TRUE(instagram.launch(launch));
    TavikWindow* window = launch.delegate.window();
    window->resize(1200, 800);
    launch.pass(0.5);
    OSRoom* room = launch.delegate.roomHost();
    auto* gate = room->slot(OSWorld::inbox)->content()->findChild<InstagramInboxGate*>();
    if (!gate) gate = qobject_cast<InstagramInboxGate*>(room->slot(OSWorld::inbox)->content());
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(inboxWorldOf(launch), nullptr);
    InstagramGateCard* card = gate->card();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(card->title(), "Connect Instagram to open your inbox");
    // The inbox row carries no number while nothing is linked; the root shows
    // the reconnect notice to the owner.
    ASSERT_NE(room->reconnectNotice(), nullptr);
    EXPECT_TRUE(room->reconnectNotice()->isVisible());

    // The owner is offered the connect card: by the prompt, or from the card.
    if (!room->connectCard()) test::saveShot(window, "main-window-instagram-inbox-card");
    launch.pass(1);
    if (!room->connectCard()) {
        ASSERT_NE(card->connectButton(), nullptr);
        QTest::mouseClick(card->connectButton(), Qt::LeftButton);
        launch.pass(0.5);
    }
    ASSERT_NE(room->connectCard(), nullptr);
    EXPECT_TRUE(room->connectCard()->isVisible());
    instagram.land(launch);
    test::advanceAnimations(1000);
    test::saveShot(window, "main-window-instagram-not-connected");

    // Leaving the card marks the owner asked and takes it away.
    QTest::mouseClick(room->connectCard()->setupCard()->secondaryAction(), Qt::LeftButton);
    launch.pass(0.5);
    EXPECT_EQ(room->connectCard(), nullptr);
    EXPECT_FALSE(InstagramConnectCard::shouldAsk());
}

TEST(AppDelegateTest, TheLeadPanelsTimelineTabShowsTheLeadsHistory) {
    InstagramAt instagram(true);
    Launch launch({"tavik", "-tavik.section", "inbox"});
    ASSERT_TRUE(instagram.launch(launch));
    ASSERT_TRUE(TavikDB::shared().writeLocal([](sqlite3* h) {
        return DemoSeed::exec(h,
                              "INSERT OR REPLACE INTO events (id, person_id, kind, title, detail, actor_kind, "
                              "occurred_at, updated_at) VALUES (?, ?, 'note', ?, ?, 'human', ?, ?)",
                              {"ev-room-1", "inbox-room-1", "Asked about the payment plan", "Wants to start soon.",
                               1'799'990'000.0, 1'799'990'000.0});
    }));
    TavikWindow* window = launch.delegate.window();
    OSContextPanel* panel = openLeadTab(launch, PanelTab::timeline);
    ASSERT_NE(panel, nullptr);
    QWidget* body = panel->tabBody(PanelTab::timeline);
    ASSERT_NE(body, nullptr);
    auto* timeline = qobject_cast<OSTimelineView*>(body);
    if (!timeline) timeline = body->findChild<OSTimelineView*>();
    ASSERT_NE(timeline, nullptr);
    EXPECT_TRUE(timeline->isVisible());
    EXPECT_EQ(timeline->personId(), "inbox-room-1");
    EXPECT_NE(timeline->line("ev-room-1"), nullptr);
    EXPECT_EQ(timeline->emptyState(), nullptr);
    test::advanceAnimations(1000);
    // The tab gives the timeline the panel's whole column below the tabs.
    EXPECT_EQ(timeline->height(), panel->tabChild(PanelTab::timeline)->height());
    test::saveShot(window, "main-window-lead-timeline");
}

TEST(AppDelegateTest, TheSelectedConversationShowsItsTranscriptPane) {
    InstagramAt instagram(true);
    Launch launch({"tavik", "-tavik.section", "inbox"});
    ASSERT_TRUE(instagram.launch(launch));
    InboxModel* inbox = seedInboxRoom(launch, 4);
    ASSERT_NE(inbox, nullptr);
    ASSERT_TRUE(TavikDB::shared().writeLocal([](sqlite3* h) {
        for (int i = 0; i < 6; ++i) {
            const double at = 1'800'000'000.0 - 600 + 60 * i;
            if (!DemoSeed::exec(h,
                                "INSERT OR REPLACE INTO messages(id, thread_id, direction, kind, body, sent_at, "
                                "updated_at) VALUES (?, 't_inbox-room-2', ?, 'text', ?, ?, ?)",
                                {"pane-" + std::to_string(i), std::string(i % 2 ? "out" : "in"),
                                 "Pane message " + std::to_string(i), at, at}))
                return false;
        }
        return true;
    }));
    TavikWindow* window = launch.delegate.window();
    auto* world = showInboxWorld(launch);
    ASSERT_NE(world, nullptr);
    ThreadRowRef row = pickInboxRow(launch, *inbox, *world, "inbox-room-2");
    ASSERT_NE(row, nullptr);

    OSConversation* conversation = world->conversation(row->id);
    ASSERT_NE(conversation, nullptr);
    auto* pane = conversation->findChild<TranscriptView*>();
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->isVisible());
    EXPECT_TRUE(pane->active());
    pumpUntil(launch, [&] { return pane->rowFor("msg_pane-5") != nullptr; });
    ASSERT_NE(pane->rowFor("msg_pane-5"), nullptr);
    EXPECT_TRUE(pane->rowFor("msg_pane-5")->isVisible());
    test::advanceAnimations(1000);
    test::saveShot(window, "main-window-inbox-conversation-pane");

    // The composer sits under the messages, for this lead.
    auto* composer = pane->findChild<ComposerView*>();
    ASSERT_NE(composer, nullptr);
    EXPECT_EQ(composer, pane->composer());
    EXPECT_TRUE(composer->isVisible());
    EXPECT_EQ(composer->model().personId(), "inbox-room-2");
    composer->input()->setText(QStringLiteral("Thanks for reaching out!"));
    launch.pass(0.2);
    test::advanceAnimations(1000);
    EXPECT_TRUE(composer->input()->sendButton()->isEnabled());
    test::saveShot(pane, "main-window-inbox-conversation-composer");
}

TEST(AppDelegateTest, TheAutomationsRoomOpensTheNewAutomationSheet) {
    InstagramAt instagram(true);
    Launch launch({"tavik", "-tavik.section", "automations"});
    ASSERT_TRUE(instagram.launch(launch));
    TavikWindow* window = launch.delegate.window();
    window->resize(1200, 800);
    launch.delegate.shellModel().osSection.set("automations");
    const OSResidentLayout* slot = launch.delegate.roomHost()->slot(OSWorld::automations);
    ASSERT_NE(slot, nullptr);
    auto newAutomation = [slot]() -> OSPillButton* {
        for (auto* pill : slot->findChildren<OSPillButton*>())
            if (pill->fields().label == "New automation" && pill->isVisible()) return pill;
        return nullptr;
    };
    for (int i = 0; i < 100 && !newAutomation(); ++i) launch.pass(0.05);
    ASSERT_NE(newAutomation(), nullptr);

    QTest::mouseClick(newAutomation(), Qt::LeftButton);
    launch.pass(0.5);
    auto* sheet = window->findChild<NewAutomationSheet*>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    test::advanceAnimations(1000);
    test::saveShot(sheet->window(), "main-window-new-automation-sheet", 1.0, QStringLiteral("automation-shots"));

    // The close button puts the sheet away.
    QPointer<QWidget> dialog = sheet->window();
    QTest::mouseClick(sheet->closeButton(), Qt::LeftButton);
    launch.pass(0.2);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(!dialog || !dialog->isVisible());
}

TEST(AppDelegateTest, TheLeadPanelsProfileTabShowsTheSalesEvidenceCard) {
    InstagramAt instagram(true);
    Launch launch({"tavik", "-tavik.section", "inbox"});
    ASSERT_TRUE(instagram.launch(launch));
    TavikWindow* window = launch.delegate.window();
    OSContextPanel* panel = openLeadTab(launch, PanelTab::profile);
    ASSERT_NE(panel, nullptr);
    QWidget* body = panel->tabBody(PanelTab::profile);
    ASSERT_NE(body, nullptr);
    auto* tab =
        qobject_cast<OSProfileTab*>(body) ? qobject_cast<OSProfileTab*>(body) : body->findChild<OSProfileTab*>();
    ASSERT_NE(tab, nullptr);
    EXPECT_TRUE(tab->isVisible());
    EXPECT_EQ(tab->model().personId(), "inbox-room-1");
    auto* card = tab->findChild<SalesEvidenceCard*>(QStringLiteral("salesEvidenceCard"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card, tab->salesEvidence());
    EXPECT_EQ(card->personId(), "inbox-room-1");
    pumpUntil(launch, [&] { return tab->model().loaded(); });
    EXPECT_TRUE(tab->model().loaded());
    test::advanceAnimations(1000);
    // At the panel's own width nothing of the tab is cut off sideways.
    ASSERT_NE(tab->readCard(), nullptr);
    const QRect page = tab->scroller()->viewport()->rect();
    for (QWidget* piece : {static_cast<QWidget*>(tab->readCard()), static_cast<QWidget*>(card), tab->teamCard()}) {
        ASSERT_NE(piece, nullptr);
        const QRect r(piece->mapTo(tab->scroller()->viewport(), QPoint(0, 0)), piece->size());
        EXPECT_GE(r.left(), page.left());
        EXPECT_LE(r.right(), page.right());
    }
    test::saveShot(window, "main-window-lead-profile-tab");
}

TEST(AppDelegateTest, TheOpenConversationOffersSuggestedReplies) {
    InstagramAt instagram(true);
    Launch launch({"tavik", "-tavik.section", "inbox"});
    ASSERT_TRUE(instagram.launch(launch));
    OSConversation* conversation = nullptr;
    ComposerView* composer = openFirstComposer(launch, &conversation);
    ASSERT_NE(composer, nullptr);

    // The chip row sits at the top of the composer of the open conversation.
    auto* chips = composer->findChild<QWidget*>(QStringLiteral("tavik.replySuggestions"));
    ASSERT_NE(chips, nullptr);
    EXPECT_EQ(chips, composer->suggestions());
    EXPECT_TRUE(chips->isVisible());
    EXPECT_NE(chips->findChild<QWidget*>(QStringLiteral("tavik.suggestionChips.direct")), nullptr);
    launch.pass(0.2);
    test::advanceAnimations(1000);
    test::saveShot(composer, "main-window-inbox-reply-chips");
}

TEST(AppDelegateTest, TheComposersClockGlyphOpensTheScheduler) {
    InstagramAt instagram(true);
    Launch launch({"tavik", "-tavik.section", "inbox"});
    ASSERT_TRUE(instagram.launch(launch));
    OSConversation* conversation = nullptr;
    ComposerView* composer = openFirstComposer(launch, &conversation);
    ASSERT_NE(composer, nullptr);
    ASSERT_TRUE(composer->isVisible());

    QAbstractButton* clock = nullptr;
    for (auto* b : composer->input()->glyphButtons())
        if (b->objectName() == QLatin1String("clock")) clock = b;
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(clock->toolTip(), "Schedule this message");
    QTest::mouseClick(clock, Qt::LeftButton);
    launch.pass(0.2);
    test::advanceAnimations(1000);
    auto* card = composer->findChild<SchedulerCard*>(QStringLiteral("tavik.scheduler"));
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->isVisible());
    // Beside the lead panel the pane is narrow: the time pane goes under the
    // calendar instead of over it.
    EXPECT_TRUE(card->stacked());
    auto* calendar = card->findChild<QWidget*>(QStringLiteral("tavik.scheduler.calendar"));
    ASSERT_NE(calendar, nullptr);
    const QRect time(card->timeField()->mapTo(card, QPoint()), card->timeField()->size());
    EXPECT_FALSE(calendar->geometry().intersects(time));
    test::saveShot(conversation, "main-window-inbox-composer-scheduler");
}

TEST(AppDelegateTest, TheComposersImproveActionOpensTheDraftPreview) {
    InstagramAt instagram(true);
    Launch launch({"tavik", "-tavik.section", "inbox"});
    ASSERT_TRUE(instagram.launch(launch));
    OSConversation* conversation = nullptr;
    ComposerView* composer = openFirstComposer(launch, &conversation);
    ASSERT_NE(composer, nullptr);
    ASSERT_TRUE(composer->isVisible());

    // With nothing written the preview opens and asks for a draft; nothing is sent.
    QTest::mouseClick(composer->input()->leadButton(), Qt::LeftButton);
    launch.pass(0.2);
    test::advanceAnimations(1000);
    EXPECT_TRUE(composer->polishOpen());
    auto* preview = composer->polishRegion()->findChild<QWidget*>(QStringLiteral("tavik.polish.preview"));
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isVisible());
    auto* error = preview->findChild<QWidget*>(QStringLiteral("tavik.polish.error"));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->property("text").toString(), "Write a message first, then Tavik can clean it up.");
    // The pane beside the lead panel is narrow: the line wraps and is shown whole.
    EXPECT_GE(error->height(), error->heightForWidth(error->width()));
    test::saveShot(conversation, "main-window-inbox-composer-polish");
}

TEST(AppDelegateTest, ATeammateWhoMayNotReplySeesTheReadOnlyNotice) {
    InstagramAt instagram(true);
    Launch launch({"tavik", "-tavik.section", "inbox"});
    ASSERT_TRUE(instagram.launch(launch));
    InboxModel* inbox = seedInboxRoom(launch, 3);
    ASSERT_NE(inbox, nullptr);
    // A manager of the team, and nobody assigned to the lead: managers read
    // every lead but reply only to their own.
    AccountCredential manager;
    manager.token = "tok";
    manager.email = "manager@example.com";
    manager.team = "team-1";
    manager.role = "manager";
    AccountCredential::installSource([manager] { return std::optional<AccountCredential>(manager); });
    ASSERT_EQ(Actor::role(), "manager");

    auto* world = showInboxWorld(launch);
    ASSERT_NE(world, nullptr);
    ThreadRowRef row = pickInboxRow(launch, *inbox, *world, "inbox-room-1");
    ASSERT_NE(row, nullptr);
    OSConversation* conversation = world->conversation(row->id);
    ASSERT_NE(conversation, nullptr);
    auto* pane = conversation->findChild<TranscriptView*>();
    ASSERT_NE(pane, nullptr);
    launch.pass(0.3);

    auto* notice = qobject_cast<LeadReadOnlyNotice*>(pane->footer());
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->personId(), "inbox-room-1");
    EXPECT_EQ(pane->composer(), nullptr);
    EXPECT_EQ(pane->findChild<ComposerView*>(), nullptr);
    test::advanceAnimations(1000);
    test::saveShot(pane, "main-window-inbox-read-only-notice");
}

TEST(AppDelegateTest, AMessageWithWebLinksShowsPreviewCards) {
    // The loopback web host plays a public one for the link previews only.
    test::TestGateway web;
    web.on("GET", "/offer", test::Reply::text("<html><title>Offer</title></html>", 200, "text/html"));
    web.on("GET", "/faq", test::Reply::text("<html><title>FAQ</title></html>", 200, "text/html"));
    const int port = web.port();
    const std::string base = web.baseUrl();
    PublicPreviewRequest::setDefaultHostCheck(PublicPreviewRequest::HostCheck{
        [base](const std::string& url) { return url.rfind(base + "/", 0) == 0 || PublicHost::allows(url); },
        [port](const sockaddr* sa, socklen_t length) {
            if (sa->sa_family == AF_INET) {
                auto* in = reinterpret_cast<const sockaddr_in*>(sa);
                if (ntohl(in->sin_addr.s_addr) == INADDR_LOOPBACK && ntohs(in->sin_port) == port) return true;
            }
            return PublicHost::allowsAddress(sa, length);
        }});
    struct ResetHostCheck {
        ~ResetHostCheck() { PublicPreviewRequest::setDefaultHostCheck(std::nullopt); }
    } resetHostCheck;

    InstagramAt instagram(true);
    Launch launch({"tavik", "-tavik.section", "inbox"});
    ASSERT_TRUE(instagram.launch(launch));
    InboxModel* inbox = seedInboxRoom(launch, 3);
    ASSERT_NE(inbox, nullptr);
    const std::string body = "Here is the offer " + base + "/offer and the answers " + base + "/faq";
    ASSERT_TRUE(TavikDB::shared().writeLocal([&](sqlite3* h) {
        const double at = 1'800'000'000.0 - 60;
        return DemoSeed::exec(h,
                              "INSERT OR REPLACE INTO messages(id, thread_id, direction, kind, body, sent_at, "
                              "updated_at) VALUES ('links', 't_inbox-room-1', 'in', 'text', ?, ?, ?)",
                              {body, at, at});
    }));
    auto* world = showInboxWorld(launch);
    ASSERT_NE(world, nullptr);
    ThreadRowRef row = pickInboxRow(launch, *inbox, *world, "inbox-room-1");
    ASSERT_NE(row, nullptr);
    OSConversation* conversation = world->conversation(row->id);
    ASSERT_NE(conversation, nullptr);
    auto* pane = conversation->findChild<TranscriptView*>();
    ASSERT_NE(pane, nullptr);
    pumpUntil(launch, [&] { return pane->rowFor("msg_links") != nullptr; });
    QWidget* message = pane->rowFor("msg_links");
    ASSERT_NE(message, nullptr);
    auto* text = message->findChild<MessageWebText*>();
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->cards().size(), 2u);
    EXPECT_EQ(text->cards()[0]->url(), base + "/offer");
    pumpUntil(launch, [&] { return web.requests("/offer").size() == 1 && web.requests("/faq").size() == 1; });
    EXPECT_EQ(web.requests("/offer").size(), 1u);
    EXPECT_EQ(web.requests("/faq").size(), 1u);
    // Without the tracked-link page parser a page preview shows its host.
    for (auto* card : text->cards()) {
        EXPECT_TRUE(card->isVisible());
        EXPECT_EQ(card->titleLine(), "127.0.0.1");
    }
    test::advanceAnimations(1000);
    test::saveShot(conversation, "main-window-inbox-message-link-previews");
}

TEST(AppDelegateTest, TheOwnerReachesLeadAssignmentsThroughSettings) {
    // The team's policy on the loopback gateway; the signed-in owner has no team of their own.
    test::TestGateway gateway;
    auto plan = [](nlohmann::json members) {
        return nlohmann::json{{"mode", "percent"},
                              {"fallback", "owner"},
                              {"members", std::move(members)},
                              {"rules", nlohmann::json::array()},
                              {"growth", {{"mode", "off"}, {"minSample", 20}, {"maxStep", 5}}}};
    };
    auto member = [](const char* id, int share) {
        return nlohmann::json{{"id", id},       {"share", share}, {"paused", false}, {"locked", false},
                              {"capacity", 20}, {"min", 0},       {"max", 100}};
    };
    gateway.on("/team/assignments",
               test::Reply::json({{"configured", true},
                                  {"policy",
                                   {{"version", 1},
                                    {"updatedAt", 1.0},
                                    {"setter", plan(nlohmann::json::array({member("o1", 60), member("a1", 40)}))},
                                    {"closer", plan(nlohmann::json::array({member("o1", 100)}))}}},
                                  {"team",
                                   {{{"id", "o1"}, {"name", "Olive"}, {"role", "owner"}},
                                    {{"id", "a1"}, {"name", "Ann"}, {"role", "setter"}}}},
                                  {"loads", {{"setter", {{"o1", 3}, {"a1", 5}}}}},
                                  {"evidence", nlohmann::json::object()},
                                  {"recommendations", nlohmann::json::object()}}));
    Preferences::standard().set(GatewayAddress::kPreferenceKey, gateway.baseUrl());
    AccountCredential owner;
    owner.token = "tok";
    owner.email = "owner@example.com";
    AccountCredential::installSource([owner] { return std::optional<AccountCredential>(owner); });
    AssignmentEditor::forgetRemembered();
    {
        Launch launch({"tavik"});
        ASSERT_TRUE(launch.delegate.applicationDidFinishLaunching());
        TavikWindow* window = launch.delegate.window();
        window->resize(1200, 860);
        launch.pass(6);  // the start-up veil lifts
        for (QAction* menu : window->menuBar()->actions())
            for (QAction* item : menu->menu()->actions())
                if (item->text() == "Settings…") item->trigger();
        launch.pass(0.5);
        SettingsPanel* settings = launch.delegate.overlay()->settings();
        ASSERT_NE(settings, nullptr);
        ASSERT_TRUE(settings->isVisible());
        ASSERT_NE(settings->assignments(), nullptr) << "the owner is offered the section";
        QListWidget* sections = settings->sections();
        const QList<QListWidgetItem*> found = sections->findItems("Lead assignments", Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        sections->setCurrentItem(found.front());
        launch.pass(0.3);
        auto* page = settings->page()->findChild<LeadAssignmentSettings*>();
        ASSERT_NE(page, nullptr);
        pumpUntil(launch, [&] { return page->state() == LeadAssignmentSettings::State::loaded; });
        ASSERT_EQ(page->state(), LeadAssignmentSettings::State::loaded) << page->failureText()->text().toStdString();
        EXPECT_EQ(page->board()->rows().size(), 2u);
        EXPECT_EQ(page->board()->title(), "Who gets the next conversation?");
        launch.pass(0.3);
        test::advanceAnimations(1000);
        test::saveShot(window, "main-window-lead-assignments");
        for (const auto& r : gateway.requests())
            if (r.path == "/team/assignments") EXPECT_EQ(r.json.value("action", ""), "load");
    }
    AssignmentEditor::forgetRemembered();
    AccountCredential::installSource(nullptr);
}

TEST(AppDelegateTest, TheConversationHeaderOpensTheHandoffPicker) {
    InstagramAt instagram(true);
    Launch launch({"tavik", "-tavik.section", "inbox"});
    ASSERT_TRUE(instagram.launch(launch));
    OSConversation* conversation = nullptr;
    ASSERT_NE(openFirstComposer(launch, &conversation), nullptr);
    HeaderGlyph* handOff = nullptr;
    for (HeaderGlyph* glyph : conversation->findChildren<HeaderGlyph*>())
        if (glyph->spec().action == HeaderGlyphSpec::Action::handOff) handOff = glyph;
    ASSERT_NE(handOff, nullptr);
    ASSERT_TRUE(handOff->isEnabled()) << "the owner may hand off any lead";
    handOff->click();
    launch.pass(0.3);
    LeadHandoffPicker* picker = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* found = top->findChild<LeadHandoffPicker*>(); found && found->isVisible()) picker = found;
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->personId(), "inbox-room-1");
    ASSERT_TRUE(picker->profile());
    ASSERT_NE(picker->setterMenu(), nullptr);
    EXPECT_LT(picker->setterMenu()->y(), picker->closerMenu()->y());
    test::advanceAnimations(1000);
    test::saveShot(picker->window(), "main-window-handoff-picker");
    QPointer<LeadHandoffPicker> open(picker);
    picker->closeButton()->click();
    launch.pass(0.3);
    EXPECT_FALSE(open && open->isVisible());
}
