// A lead's timeline as the panel shows it, on a real workspace file: days
// that fold, the empty states, the filter bar and notification, the event
// rows with their cards, and the short duration text of the rows.
#include "ui/leads/os_timeline_view.h"

#include "core/messaging/inbox_icon_catalog.h"
#include "core/platform/time_format.h"
#include "core/platform/url_opener_fake.h"
#include "core/util/notification_center.h"
#include "core/util/workspace_notifications.h"
#include "leads/leads_fixture.h"
#include "support/qt/animation_clock.h"
#include "support/qt/shots.h"
#include "ui/design/os.h"
#include "ui/design/os_button.h"
#include "ui/leads/lead_panel_mark.h"
#include "ui/leads/timeline_presentation.h"

#include <QLabel>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tavik::test {
namespace {

class TimelineViewTest : public LeadsTest {
protected:
    void SetUp() override {
        LeadsTest::SetUp();
        lead("p1", "Ann", "ann");
        lead("p2", "Bo", "bo");
    }
    void event(const std::string& id, const std::string& person, const std::string& kind, const std::string& title,
               double at, const std::string& detail = "", const std::string& actorKind = "human") {
        exec("INSERT INTO events(id, person_id, kind, title, detail, actor_kind, occurred_at, updated_at) VALUES('" +
             id + "','" + person + "','" + kind + "','" + title + "'," +
             (detail.empty() ? "NULL" : "'" + detail + "'") + ",'" + actorKind + "'," + std::to_string(at) + ",1)");
    }
    // Two on 13 November, one on 14 November (UTC).
    void threeEventsOnTwoDays() {
        event("e1", "p1", "stage", "Qualified", 1699880000);
        event("e2", "p1", "note", "Asked about the payment plan", 1699890000, "Wants to start in January.");
        event("e3", "p1", "payment", "Deposit paid", 1699990000, "$500 deposit");
    }
    std::unique_ptr<OSTimelineView> view(const std::string& person, int width = 380, int height = 760) {
        auto v = std::make_unique<OSTimelineView>(person, "Ann", nullptr, TimelineModel::Env{*db_, format_});
        v->setAutoFillBackground(true);
        v->setPalette(QPalette(Qt::white));
        v->resize(width, height);
        v->show();
        QCoreApplication::processEvents();
        advanceAnimations(1000);
        return v;
    }
    static DayHeader* header(OSTimelineView& v, int n) {
        int seen = 0;
        for (const QString& id : v.listedIds()) {
            if (auto* h = qobject_cast<DayHeader*>(v.line(id)); h && seen++ == n) return h;
        }
        return nullptr;
    }

    TimeFormat format_{"UTC", "en_US", clock_};
};

TEST_F(TimelineViewTest, DaysFoldAndUnfoldAndAnotherLeadClearsTheFolds) {
    threeEventsOnTwoDays();
    auto v = view("p1");
    ASSERT_EQ(v->listedIds().size(), 5u);  // two headers, three events
    EXPECT_EQ(v->emptyState(), nullptr);
    ASSERT_NE(v->overview(), nullptr);
    ASSERT_NE(v->filterBar(), nullptr);
    DayHeader* first = header(*v, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->value().count, 2);
    EXPECT_DOUBLE_EQ(first->chevronTurn(), 0);
    EXPECT_TRUE(first->button()->accessibleName().endsWith(", 2 events, expanded"));
    saveShot(v.get(), "timeline-three-events");

    first->button()->click();
    EXPECT_EQ(v->listedIds().size(), 3u);
    EXPECT_EQ(v->line("e1"), nullptr);
    EXPECT_EQ(v->line("e2"), nullptr);
    first = header(*v, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->value().folded);
    EXPECT_DOUBLE_EQ(first->chevronTurn(), -90);
    EXPECT_TRUE(first->button()->accessibleName().endsWith("collapsed"));
    advanceAnimations(1000);
    saveShot(v.get(), "timeline-folded-day");

    // Folds survive a filter change and a reload; unfolding brings the rows back.
    v->model().setFilter(TimelineFilter::payments);
    v->model().setFilter(TimelineFilter::all);
    v->model().load("p1", "Ann");
    EXPECT_EQ(v->listedIds().size(), 3u);
    header(*v, 0)->button()->click();
    EXPECT_EQ(v->listedIds().size(), 5u);

    header(*v, 0)->button()->click();
    ASSERT_EQ(v->folded().size(), 1u);
    v->setPersonId("p2");
    EXPECT_TRUE(v->folded().empty());
    v->setPersonId("p1");
    EXPECT_EQ(v->listedIds().size(), 5u);

    // The first line arrives with stagger 2; from the fourth line on, 5.
    EXPECT_EQ(OSTimelineView::staggerIndex(0), 2);
    EXPECT_EQ(OSTimelineView::staggerIndex(2), 4);
    EXPECT_EQ(OSTimelineView::staggerIndex(3), 5);
    EXPECT_EQ(OSTimelineView::staggerIndex(40), 5);
}

TEST_F(TimelineViewTest, EmptyStatesSayWhatIsMissing) {
    event("m1", "p2", "message", "Hi there", 1699880000);
    struct Case {
        const char* what;
        std::string person;
        TimelineFilter filter;
        QString title;
        bool chrome;  // overview and filter bar shown
        const char* shot;
    };
    const Case cases[] = {
        {"no lead", "", TimelineFilter::all, "No lead selected", false, nullptr},
        {"no events", "p1", TimelineFilter::all, "No history yet", false, "timeline-no-history"},
        {"no events, filter chosen for another lead", "p1", TimelineFilter::calls, "No history yet", true, nullptr},
        {"events, none under the filter", "p2", TimelineFilter::calls, "Nothing under Calls", true,
         "timeline-nothing-under-calls"},
    };
    for (const Case& c : cases) {
        auto v = view(c.person);
        v->model().setFilter(c.filter);
        ASSERT_NE(v->emptyState(), nullptr) << c.what;
        EXPECT_EQ(v->emptyState()->title(), c.title) << c.what;
        EXPECT_EQ(v->overview() != nullptr, c.chrome) << c.what;
        EXPECT_EQ(v->filterBar() != nullptr, c.chrome) << c.what;
        advanceAnimations(1000);
        if (c.shot) saveShot(v.get(), c.shot);
    }
    EXPECT_EQ(TimelineEmpty::noteFor("p2", TimelineFilter::calls, true),
              QString::fromUtf8("This lead has history \u2014 just nothing\nunder Calls."));
    EXPECT_EQ(TimelineEmpty::noteFor("p1", TimelineFilter::all, false),
              "Every stage change, call, payment and\nautomation will land here as it happens.");
}

TEST_F(TimelineViewTest, TheFilterNotificationAndTheFilterBarPickAFilter) {
    event("m1", "p1", "message", "Hi there", 1699880000);
    event("c1", "p1", "call_booked", "Call booked", 1699890000);
    auto v = view("p1");
    struct Case {
        const char* object;  // nullptr: no object at all
        TimelineFilter expect;
    };
    const Case cases[] = {
        {"stages & tags", TimelineFilter::changes}, {"ALL", TimelineFilter::all},
        {"Calls", TimelineFilter::calls},           {"tags", TimelineFilter::calls},
        {nullptr, TimelineFilter::calls},           {"All Activity", TimelineFilter::all},
        {"messages", TimelineFilter::messages},     {"all", TimelineFilter::all},
    };
    for (const Case& c : cases) {
        NotificationCenter::UserInfo info;
        if (c.object) info[workspace::kObjectKey] = c.object;
        NotificationCenter::defaultCenter().post(OSTimelineView::kFilterNotice, info);
        EXPECT_EQ(v->model().filter(), c.expect) << (c.object ? c.object : "(none)");
    }

    // The bar reads the active filter's count, 0 when the map has none, and
    // the menu ticks the active filter; picking an item writes it.
    bool picked = false;
    TimelineFilters bar(TimelineFilter::calls, {{TimelineFilter::all, 3}},
                        [&](TimelineFilter f) { picked = f == TimelineFilter::team; });
    EXPECT_EQ(bar.countText(), "0 events");
    const auto items = bar.menuItems();
    ASSERT_EQ(items.size(), 8u);
    EXPECT_EQ(items[0].text, QString::fromUtf8("All activity \u00b7 3"));
    EXPECT_EQ(items[0].symbol, "line.3.horizontal.decrease");
    EXPECT_EQ(items[3].text, QString::fromUtf8("Calls \u00b7 0"));
    EXPECT_EQ(items[3].symbol, "checkmark");
    EXPECT_EQ(bar.button()->toolTip(), "Filter recorded activity");
    std::unique_ptr<QMenu> menu(bar.makeMenu(nullptr));
    menu->actions()[6]->trigger();
    EXPECT_TRUE(picked);

    // Choosing from the view's own bar filters the list from memory.
    v->filterBar()->choose(TimelineFilter::messages);
    EXPECT_EQ(v->model().filter(), TimelineFilter::messages);
    EXPECT_NE(v->line("m1"), nullptr);
    EXPECT_EQ(v->filterBar()->countText(), "1 events");
}

TEST_F(TimelineViewTest, ShowingObservesAndHidingStops) {
    auto v = view("p1");
    EXPECT_TRUE(v->model().isObserving());
    v->hide();
    EXPECT_FALSE(v->model().isObserving());
    v->show();
    EXPECT_TRUE(v->model().isObserving());
}

TEST(TimelineElapsedTest, WholeUnitsAndClampedExtremes) {
    struct Case {
        double seconds;
        const char* text;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {-5, "0s"},
        {0, "0s"},
        {59.9, "59s"},
        {60, "1m"},
        {125, "2m"},
        {3599, "59m"},
        {3600, "1h"},
        {86399, "23h"},
        {86400, "1d"},
        {90000, "1d"},
        {std::nan(""), "0s"},
        {-inf, "0s"},
        // Past the 64-bit range: the largest whole day count, never a wrapped or negative one.
        {inf, "106751991167300d"},
        {1e300, "106751991167300d"},
    };
    for (const Case& c : cases) EXPECT_EQ(TL::elapsed(c.seconds), c.text) << c.seconds;
}

TEST(TimelineGlyphTest, KindsTakeArtOrAMarkInTheirTone) {
    // A message: the lead-panel mark in the dim tone.
    GlyphTile message("message", "Hi");
    EXPECT_FALSE(message.art());
    EXPECT_EQ(message.tone(), OS::dim().light);
    // A payment draws its own art on the light square when the catalog has one.
    GlyphTile payment("payment", "Deposit paid");
    EXPECT_EQ(payment.art(), InboxIconCatalog::eventAsset("payment", "Deposit paid"));
    // A stage named by its label takes the tone of its key.
    EXPECT_EQ(TimelineGlyph::rawStage("Won"), "won");
    EXPECT_EQ(TimelineGlyph::rawStage("Ghost"), "ghosted");
    EXPECT_EQ(TimelineGlyph::rawStage("won"), "won");
    EXPECT_EQ(TimelineGlyph::rawStage("Closed"), "Closed");
    EXPECT_EQ(TimelineGlyph::tone("stage", "Won"), StageTone::good);
    EXPECT_EQ(TimelineGlyph::tone("stage", "No show"), StageTone::warn);
    EXPECT_EQ(TimelineGlyph::tone("refund", ""), StageTone::cold);
    EXPECT_EQ(TimelineGlyph::tone("message", ""), std::nullopt);
    EXPECT_FALSE(TimelineGlyph::art("message", "Hi"));
}

TimelineEvent ev(const std::string& kind, const std::string& title, std::optional<std::string> detail = {}) {
    TimelineEvent e;
    e.id = kind + "_1";
    e.kind = kind;
    e.title = title;
    e.detail = std::move(detail);
    e.stamp = "3:40 PM";
    e.actorKind = "human";
    e.authorName = "Dana";
    return e;
}

TEST(EventRowTest, EachKindCarriesItsAttachment) {
    using A = EventRow::Attachment;
    TimelineEvent click = ev("link_click", "Link clicked", "Pricing guide");
    click.target = "https://www.example.com/guide";
    TimelineEvent refund = ev("refund", "Refund issued", "$120 back");
    TimelineEvent call = ev("call", "Discovery call", "Discovery call \u00b7 2023-11-20T15:00:00Z");
    call.refTable = "calls";
    TimelineEvent assignNobody = ev("assign", "Assigned", "Round robin");
    TimelineEvent assignDana = ev("assign", "Assigned");
    assignDana.actorName = "Dana Cole";
    assignDana.actorRole = "Closer";
    TimelineEvent stage = ev("stage", "Qualified", "Moved after the call");
    struct Case {
        const char* what;
        TimelineEvent e;
        A attachment;
    };
    const Case cases[] = {
        {"click", click, A::resource},
        {"refund", refund, A::record},
        {"call on the calls table", call, A::record},
        {"assign without a teammate", assignNobody, A::detail},
        {"assign to a teammate", assignDana, A::assignment},
        {"stage with a detail", stage, A::none},
    };
    for (const Case& c : cases) {
        EventRow row({c.e, true, true});
        EXPECT_EQ(row.attachment(), c.attachment) << c.what;
        if (c.attachment == A::none) EXPECT_FALSE(row.texts().contains("Moved after the call")) << c.what;
    }

    EventRow refundRow({refund, true, true});
    auto* record = qobject_cast<TimelineRecordCard*>(refundRow.attachmentView());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->label(), "Payment record");
    EXPECT_EQ(record->symbol(), "creditcard");

    EventRow callRow({call, false, false});
    auto* callCard = qobject_cast<TimelineRecordCard*>(callRow.attachmentView());
    ASSERT_NE(callCard, nullptr);
    EXPECT_EQ(callCard->label(), "Discovery call");
    EXPECT_TRUE(callCard->line().startsWith("Scheduled for ")) << callCard->line().toStdString();
    ASSERT_NE(callCard->lineLabel(), nullptr);
    EXPECT_TRUE(callCard->lineLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);
}

TEST(EventRowTest, TheTimeLineStacksWhenNarrowAndAnEqualValueKeepsTheRow) {
    TimelineEvent click = ev("link_click", "Link clicked");
    click.sinceCause = 125;
    EventRow plain({ev("note", "Call notes"), false, true});
    EXPECT_FALSE(plain.texts().filter("after send").size());

    EventRow row({click, true, false});
    EXPECT_TRUE(row.texts().contains(QString::fromUtf8("\u00b7 2m after send")));
    EXPECT_TRUE(row.texts().contains("3:40 PM"));
    row.resize(420, row.heightForWidth(420) > 0 ? row.heightForWidth(420) : 200);
    row.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(row.timeStacked());
    row.resize(150, 300);
    QCoreApplication::processEvents();
    EXPECT_TRUE(row.timeStacked()) << row.width();

    const int builds = row.builds();
    row.set({click, true, false});
    EXPECT_EQ(row.builds(), builds);
    row.set({click, true, true});
    EXPECT_EQ(row.builds(), builds + 1);
    EXPECT_TRUE(row.spine()->below());
}

TEST(TimelineCardsTest, ResourceCardsOpenOnlyWebAddresses) {
    FakeUrlOpener opener;
    UrlOpener::use(&opener);
    struct Case {
        const char* target;
        const char* linkHost;
        QString host;
        bool enabled;
        bool opens;
    };
    const Case cases[] = {
        {"https://www.example.com/guide?x=1", "", "www.example.com", true, true},
        {"http://example.org", "example.org", "example.org", true, true},
        {"file:///etc/passwd", "", "Resource", true, false},
        {"javascript:alert(1)", "", "Resource", true, false},
        {"not an address", "", "Resource", true, false},
        {"", "", "Resource", false, false},
    };
    for (const Case& c : cases) {
        TimelineEvent e = ev("link_click", "Link clicked");
        e.target = c.target;
        e.linkHost = c.linkHost;
        TimelineResourceCard card(e);
        EXPECT_FALSE(card.hasPicture());
        EXPECT_EQ(TimelineResourceCard::hostLine(e), c.host) << c.target;
        EXPECT_EQ(card.button()->isEnabled(), c.enabled) << c.target;
        EXPECT_EQ(card.button()->toolTip(), "Open the original resource");
        const size_t before = opener.opened().size();
        card.resize(300, card.sizeHint().height());
        card.show();
        QCoreApplication::processEvents();
        QTest::mouseClick(card.button(), Qt::LeftButton, {}, card.button()->rect().center());
        EXPECT_EQ(opener.opened().size() - before, c.opens ? 1u : 0u) << c.target;
    }
    ASSERT_EQ(opener.opened().size(), 2u);
    EXPECT_EQ(opener.opened()[0], "https://www.example.com/guide?x=1");
    UrlOpener::use(nullptr);
}

TEST(TimelineCardsTest, OverviewAndCardsPicture) {
    TimelineOverview overview(std::nullopt, {1234, 0, 2});
    EXPECT_EQ(overview.contactText(), "The activity recorded for this lead, in order.");
    EXPECT_EQ(overview.figures(), QStringList({"1,234", "0", "2"}));

    QWidget sheet;
    sheet.setAutoFillBackground(true);
    sheet.setPalette(QPalette(Qt::white));
    auto* column = new QVBoxLayout(&sheet);
    TimelineEvent sent = ev("link_sent", "Resource sent", "How we onboard new clients");
    sent.target = "https://example.com/onboarding";
    sent.linkHost = "example.com";
    sent.automation = "Welcome flow";
    TimelineEvent click = ev("link_click", "Link clicked");
    click.target = "https://example.com/onboarding";
    click.sinceCause = 125;
    TimelineEvent call = ev("call", "Discovery call", "Discovery call \u00b7 2023-11-20T15:00:00Z");
    call.refTable = "calls";
    TimelineEvent pay = ev("payment", "Deposit paid", "$500 deposit");
    pay.providerName = "Whop";
    pay.actorKind = "provider";
    TimelineEvent assign = ev("assign", "Assigned");
    assign.actorName = "Dana Cole";
    assign.actorRole = "Closer";
    column->addWidget(new TimelineOverview(std::string("The lead sent the first recorded message."), {3, 1, 1}));
    for (const TimelineEvent& e : {sent, click, call, pay, assign}) column->addWidget(new EventRow({e, true, true}));
    sheet.resize(380, sheet.sizeHint().height());
    saveShot(&sheet, "timeline-cards");
}

}  // namespace
}  // namespace tavik::test
