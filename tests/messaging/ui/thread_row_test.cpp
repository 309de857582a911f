// The inbox row: its name and help, surfaces and shadows in both looks, the
// loading placeholder and row equality.
#include "ui/messaging/thread_row.h"
#include "core/messaging/window_clock.h"
#include "core/util/clock.h"
#include "support/qt/shots.h"
#include "ui/design/design_environment.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>

#include <memory>
#include <string>
#include <vector>

namespace tavik {
namespace {

constexpr double kRowNow = 1'800'000'000;

ThreadRowModel rowRecord() {
    ThreadRowModel m;
    m.id = "p_maya";
    m.threadId = "t_maya";
    m.handle = "@maya.builds";
    m.displayName = "Maya Lindqvist";
    m.avatarSeed = "Maya Lindqvist";
    m.preview = "Is the 12-week plan still open? I can start next month.";
    m.stage = "qualified";
    m.stageLabel = "Qualified";
    m.stamp = "2h";
    m.unread = 2;
    m.windowExpiresAt = kRowNow + 5 * 3600;
    m.lastInboundAt = kRowNow - 19 * 3600;
    m.lastMessageAt = kRowNow - 19 * 3600;
    ThreadTag price;
    price.label = "Asked for price";
    price.facet = "signal";
    price.tagID = "tag_sig_price";
    price.by = "ai";
    price.confidence = 0.92;
    price.appliedAt = kRowNow - 19 * 3600;
    m.tags = {price};
    return m;
}

ThreadRow rowOf(ThreadRowModel m, bool selected = false, bool marked = false, bool selecting = false,
                bool plateBehind = false) {
    ThreadRow row;
    row.m = std::make_shared<const ThreadRowModel>(std::move(m));
    row.selected = selected;
    row.marked = marked;
    row.selecting = selecting;
    row.plateBehind = plateBehind;
    return row;
}

TEST(ThreadRowName, UnnamedRowsAreRawNumericIds) {
    struct Case {
        const char* handle;
        const char* displayName;
        bool unnamed;
        const char* shown;
    };
    const Case cases[] = {
        {"", "17841400123456789", true, "Instagram contact"},
        {"", "\u0661\u0662\u0663", true, "Instagram contact"},  // Arabic-Indic digits are numbers too
        {"", "", false, ""},
        {"@maya", "17841400123456789", false, "17841400123456789"},
        {"", "Maya 2", false, "Maya 2"},
    };
    for (const auto& c : cases) {
        ThreadRowModel m;
        m.handle = c.handle;
        m.displayName = c.displayName;
        EXPECT_EQ(m.unnamed(), c.unnamed) << c.displayName;
        EXPECT_EQ(m.shownName(), c.shown) << c.displayName;
    }
}

TEST(ThreadRowHelp, SaysWhyTheConversationNeedsALook) {
    InboxTriage triage;
    triage.action = "reply";
    triage.reason = "They asked for the price.";
    InboxPriorityContext priority{"Reply first", std::string("3h left"), "Window closes soon."};

    struct Case {
        const char* name;
        std::function<void(ThreadRowModel&)> change;
        std::string tooltip;
        std::string time;
    };
    const std::vector<Case> cases = {
        {"resting, nothing to say", [](ThreadRowModel& m) { m.urgency = Urgency::resting; }, "", "2h"},
        {"expiring", [](ThreadRowModel& m) { m.urgency = Urgency::expiring; },
         "Maya Lindqvist \u2014 window closes within the hour", "2h"},
        {"closing", [](ThreadRowModel& m) { m.urgency = Urgency::closing; },
         "Maya Lindqvist \u2014 window closes in under 4 hours", "2h"},
        {"due", [](ThreadRowModel& m) { m.urgency = Urgency::due; }, "Maya Lindqvist \u2014 past its stage SLA", "2h"},
        {"own reason beats urgency",
         [](ThreadRowModel& m) {
             m.urgency = Urgency::due;
             m.urgencyWhy = "asked twice";
         },
         "Maya Lindqvist \u2014 asked twice", "2h"},
        {"priority context with a window", [&](ThreadRowModel& m) { m.priorityContext = priority; },
         "Maya Lindqvist \u2014 Window closes soon.", "3h left"},
        {"priority context without a window",
         [&](ThreadRowModel& m) {
             m.priorityContext = priority;
             m.priorityContext->window.reset();
         },
         "Maya Lindqvist \u2014 Window closes soon.", "2h"},
        {"triage beats priority",
         [&](ThreadRowModel& m) {
             m.priorityContext = priority;
             m.triage = triage;
         },
         "Maya Lindqvist \u2014 " + triage.explanation(), "3h left"},
        {"unnamed rows name the number",
         [](ThreadRowModel& m) {
             m.handle.clear();
             m.displayName = "17841400123456789";
             m.urgency = Urgency::expiring;
         },
         "17841400123456789 \u2014 window closes within the hour", "2h"},
    };
    for (const auto& c : cases) {
        ThreadRowModel m = rowRecord();
        c.change(m);
        const ThreadRow row = rowOf(m);
        EXPECT_EQ(row.tooltip(), c.tooltip) << c.name;
        EXPECT_EQ(row.timeText(), c.time) << c.name;
    }
    ThreadRowModel outbound = rowRecord();
    outbound.outbound = true;
    EXPECT_EQ(rowOf(outbound).previewText(), "You: " + outbound.preview);
}

TEST(ThreadRowEquality, ComparesRecordsAndListStatesButNotPointerHover) {
    const ThreadRow a = rowOf(rowRecord());
    ThreadRow b = rowOf(rowRecord());  // another record with equal fields
    EXPECT_EQ(a, b);
    ThreadRowModel look = rowRecord();
    look.needsALook = true;
    EXPECT_NE(a, rowOf(look));
    b.heldHover = true;
    EXPECT_NE(a, b);
    // The pointer's hover is paint state, never part of the value.
    ThreadRowPaint hovered;
    hovered.pointerHover = true;
    EXPECT_TRUE(a.hovered(true));
    EXPECT_FALSE(a.hovered(false));
}

// One row painted into an image with room for its shadow; answers the image
// and the row's rectangle in it.
struct PaintedRow {
    QImage image;
    QRectF row;
};

PaintedRow paintRow(const ThreadRow& row, Appearance look, bool pointerHover) {
    const QColor floor = look == Appearance::aqua ? QColor(246, 246, 248) : QColor(16, 16, 20);
    PaintedRow out{QImage(QSize(420, 110), QImage::Format_ARGB32_Premultiplied), QRectF(10, 12, 400, 82)};
    out.image.fill(floor);
    QPainter p(&out.image);
    ThreadRowPaint env;
    env.look = look;
    env.pointerHover = pointerHover;
    env.now = kRowNow;
    row.paint(p, out.row, env);
    return out;
}

// The colour `fill` at `alpha` laid over `under`.
QColor over(QColor under, QColor fill, double alpha) {
    auto mix = [&](int a, int b) { return int(std::lround(a * (1 - alpha) + b * alpha)); };
    return {mix(under.red(), fill.red()), mix(under.green(), fill.green()), mix(under.blue(), fill.blue())};
}

void expectNear(QColor got, QColor want, const std::string& what) {
    EXPECT_NEAR(got.red(), want.red(), 2) << what;
    EXPECT_NEAR(got.green(), want.green(), 2) << what;
    EXPECT_NEAR(got.blue(), want.blue(), 2) << what;
}

TEST(ThreadRowSurface, MatchesTheSurfaceAndShadowTables) {
    for (Appearance look : {Appearance::aqua, Appearance::darkAqua}) {
        const bool light = look == Appearance::aqua;
        const QColor floor = light ? QColor(246, 246, 248) : QColor(16, 16, 20);
        const std::string lookName = light ? "light" : "dark";
        // A spot inside the row clear of its content, and one just under it.
        auto surfaceAt = [](const PaintedRow& r) {
            return r.image.pixelColor(int(r.row.center().x()), int(r.row.top()) + 3);
        };
        auto shadowAt = [](const PaintedRow& r) {
            return r.image.pixelColor(int(r.row.center().x()), int(r.row.bottom()) + 2);
        };

        const auto resting = paintRow(rowOf(rowRecord()), look, false);
        expectNear(surfaceAt(resting), floor, lookName + " resting surface");
        expectNear(shadowAt(resting), floor, lookName + " resting shadow");

        const auto hovered = paintRow(rowOf(rowRecord()), look, true);
        expectNear(surfaceAt(hovered), over(floor, QColor(20, 21, 22), 0.045), lookName + " hovered surface");
        if (light) {
            expectNear(shadowAt(hovered), floor, "light hover has no shadow");
        } else {
            EXPECT_LT(shadowAt(hovered).lightness(), floor.lightness()) << "dark hover is seated";
        }

        const auto open = paintRow(rowOf(rowRecord(), true), look, false);
        expectNear(surfaceAt(open), light ? QColor(255, 255, 255) : QColor(25, 25, 31), lookName + " open plate");
        EXPECT_LT(shadowAt(open).lightness(), floor.lightness()) << lookName << " open row floats";

        // A list that draws its own plate: no shadow, only the faint wash.
        const auto behind = paintRow(rowOf(rowRecord(), true, false, false, true), look, true);
        expectNear(surfaceAt(behind), over(floor, QColor(20, 21, 22), 0.018), lookName + " plate behind");
        expectNear(shadowAt(behind), floor, lookName + " plate behind has no shadow");

        // Marked and open: the blue surface with the floating shadow.
        const auto marked = paintRow(rowOf(rowRecord(), true, true, true), look, false);
        expectNear(surfaceAt(marked), over(floor, ThreadRow::selectionBlue(look), light ? 0.13 : 0.16),
                   lookName + " marked surface");
        EXPECT_LT(shadowAt(marked).lightness(), floor.lightness()) << lookName << " marked open row floats";
    }
}

TEST(ThreadGhostRow, FadesDownTheList) {
    const double expected[] = {1, 0.85, 0.7, 0.55, 0.4, 0.26, 0.26, 0.26};
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(ThreadGhostRow::opacity(i), expected[i], 1e-9) << i;
}

TEST(ThreadRowShots, SelectedMarkedHoveredAndGhostInBothLooks) {
    ManualClock clock(kRowNow);
    WindowClock::shared().useClock(&clock);
    ThreadRowModel helping = rowRecord();
    helping.id = "p_jonas";
    helping.displayName = "Jonas Ekberg";
    helping.avatarSeed = "Jonas Ekberg";
    helping.helping = true;
    helping.verified = true;
    helping.outbound = true;
    helping.latestReadAt = kRowNow - 600;
    helping.unread = 0;
    helping.followUpAt = kRowNow - 60;
    helping.stage = "call_booked";
    helping.stageLabel = "Call booked";
    helping.urgency = Urgency::closing;
    helping.windowExpiresAt = kRowNow + 40 * 60;
    ThreadRowModel unnamed = rowRecord();
    unnamed.handle.clear();
    unnamed.displayName = "17841400123456789";
    unnamed.unread = 140;
    unnamed.windowExpiresAt.reset();

    for (Appearance look : {Appearance::aqua, Appearance::darkAqua}) {
        auto frame = std::make_unique<QWidget>();
        DesignEnvironment::setAppearance(frame.get(), look);
        frame->setAutoFillBackground(true);
        QPalette palette = frame->palette();
        palette.setColor(QPalette::Window, look == Appearance::aqua ? QColor(246, 246, 248) : QColor(16, 16, 20));
        frame->setPalette(palette);
        auto* column = new QVBoxLayout(frame.get());
        column->setContentsMargins(12, 12, 12, 12);
        column->setSpacing(8);
        column->addWidget(new ThreadRowWidget(rowOf(rowRecord(), true)));
        auto* hovered = new ThreadRowWidget(rowOf(helping));
        column->addWidget(hovered);
        column->addWidget(new ThreadRowWidget(rowOf(unnamed, false, true, true)));
        column->addWidget(new ThreadRowWidget(rowOf(rowRecord(), false, false, true)));
        for (int i = 0; i < 3; ++i) column->addWidget(new ThreadGhostRow(i));
        frame->resize(420, frame->sizeHint().height());
        ThreadRow held = hovered->row();
        held.heldHover = true;
        hovered->setRow(held);
        for (double scale : {1.0, 2.0})
            test::saveShot(frame.get(), QString("thread-rows-%1").arg(look == Appearance::aqua ? "light" : "dark"),
                           scale);
    }
    WindowClock::shared().useClock(nullptr);
}

}  // namespace
}  // namespace tavik
