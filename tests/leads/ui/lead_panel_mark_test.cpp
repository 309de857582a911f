// The lead panels' line marks: which stored keys give which mark, how the
// drawings relate and land in their rectangle, and the three views on them.
#include "ui/leads/lead_panel_mark.h"

#include "support/qt/shots.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <string>

namespace tavik::test {
namespace {

using M = LeadPanelMark;

TEST(LeadPanelMarkTest, StoredKeysGiveTheirMarksAndAnythingElseATag) {
    struct Case {
        const char* key;
        M mark;
    };
    const Case art[] = {
        {"sum-summary", M::read},
        {"sum-quote", M::quote},
        {"sum-quotes", M::quote},
        {"questionmark", M::question},
        {"budget-confirmed", M::payment},
        {"no-reply", M::message},
        {"stage-client", M::payment},
        {"stage-no-show", M::timeline},
        {"ev-video-sent", M::video},
        {"SUM-QUOTE", M::tag},
        {" sum-quote", M::tag},
        {"sum-quote ", M::tag},
        {"", M::tag},
        {"stage-lost", M::tag},
    };
    for (const Case& c : art) EXPECT_EQ(LeadPanelMarks::artwork(c.key), c.mark) << "art id '" << c.key << "'";

    const Case kinds[] = {
        {"entered", M::person},
        {"comment", M::message},
        {"call_cancelled", M::calendar},
        {"call_canceled", M::calendar},
        {"call_rescheduled", M::calendar},
        {"chargeback", M::refund},
        {"routing", M::handoff},
        {"attribution", M::goal},
        {"link_click", M::click},
        {"video_sent", M::video},
        {"stage", M::tag},
        {"Payment", M::tag},
        {"", M::tag},
    };
    for (const Case& c : kinds) EXPECT_EQ(LeadPanelMarks::event(c.key), c.mark) << "kind '" << c.key << "'";
}

// The drawings that share a picture, or build on another, really do.
TEST(LeadPanelMarkTest, RelatedMarksShareTheirParts) {
    const QRectF grid(0, 0, 24, 24);
    auto path = [&](M m) { return LeadPanelDrawing::path(m, grid); };
    EXPECT_EQ(path(M::note), path(M::document));
    EXPECT_EQ(path(M::refresh), path(M::refund));
    EXPECT_NE(path(M::note), path(M::refund));

    // `team` begins with `person` and adds two curves, each a move and a quad.
    const QPainterPath person = path(M::person), team = path(M::team);
    ASSERT_GT(team.elementCount(), person.elementCount());
    for (int i = 0; i < person.elementCount(); ++i) {
        EXPECT_EQ(QPointF(team.elementAt(i)), QPointF(person.elementAt(i))) << i;
    }
    ASSERT_EQ(team.elementCount(), person.elementCount() + 8);  // two moves and two curves
    EXPECT_EQ(QPointF(team.elementAt(person.elementCount())), QPointF(17, 4));

    // `task` is `taskOpen` and a tick.
    const QPainterPath open = path(M::taskOpen), task = path(M::task);
    ASSERT_EQ(task.elementCount(), open.elementCount() + 3);
    for (int i = 0; i < open.elementCount(); ++i) EXPECT_EQ(QPointF(task.elementAt(i)), QPointF(open.elementAt(i)));
    EXPECT_EQ(QPointF(task.elementAt(open.elementCount())), QPointF(7, 12));

    // Every mark stays inside its grid (the phone's curve included) and draws something.
    for (M m : LeadPanelMarks::all()) {
        const QRectF b = path(m).boundingRect();
        EXPECT_FALSE(b.isEmpty()) << LeadPanelMarks::name(m).toStdString();
        EXPECT_TRUE(QRectF(-0.01, -0.01, 24.02, 24.02).contains(b)) << LeadPanelMarks::name(m).toStdString();
    }
    EXPECT_TRUE(LeadPanelDrawing::path(M::goal, QRectF(5, 5, 0, 0)).boundingRect().isEmpty());
}

// Strokes a mark's path into `rect` on a transparent canvas.
QImage stroke(M mark, const QRectF& rect, QSize canvas, double width = 1.2) {
    QImage img(canvas, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(LeadPanelDrawing::path(mark, rect));
    return img;
}

bool inked(const QImage& img, int x, int y) { return qAlpha(img.pixel(x, y)) > 60; }

TEST(LeadPanelMarkTest, DrawingsLandWhereTheGridSays) {
    struct Probe {
        const char* what;
        M mark;
        QRectF rect;
        QSize canvas;
        int x, y;
        bool ink;
    };
    const Probe probes[] = {
        // 48 by 24: the bars at grid x 4, 9, 14, 19 land at 8, 18, 28, 38.
        {"stretched tallest bar", M::sentiment, {0, 0, 48, 24}, {48, 24}, 38, 10, true},
        {"stretched second bar", M::sentiment, {0, 0, 48, 24}, {48, 24}, 18, 15, true},
        {"between stretched bars", M::sentiment, {0, 0, 48, 24}, {48, 24}, 23, 15, false},
        {"unstretched x of the tallest bar", M::sentiment, {0, 0, 48, 24}, {48, 24}, 19, 10, false},
        {"stretched bars keep their height", M::sentiment, {0, 0, 48, 24}, {48, 24}, 38, 3, false},
        // Origin (10, 20): the tallest bar moves to x 29, its top to y 25.
        {"moved tallest bar", M::sentiment, {10, 20, 24, 24}, {40, 50}, 29, 30, true},
        {"above the moved bar", M::sentiment, {10, 20, 24, 24}, {40, 50}, 29, 23, false},
        {"unmoved place of the bar", M::sentiment, {10, 20, 24, 24}, {40, 50}, 19, 10, false},
        // The circular arrow at twice the grid: open on the left, closed
        // over the top, the right and the bottom.
        {"arc top", M::refresh, {0, 0, 48, 48}, {48, 48}, 24, 8, true},
        {"arc right", M::refresh, {0, 0, 48, 48}, {48, 48}, 40, 24, true},
        {"arc bottom", M::refresh, {0, 0, 48, 48}, {48, 48}, 24, 40, true},
        {"arc gap on the left", M::refresh, {0, 0, 48, 48}, {48, 48}, 8, 24, false},
        // It runs clockwise on screen from 205° to 135°: ink at 130°, none at 150°.
        {"arc just before its end", M::refresh, {0, 0, 48, 48}, {48, 48}, 13, 36, true},
        {"arc past its end", M::refresh, {0, 0, 48, 48}, {48, 48}, 10, 32, false},
        {"arrow head", M::refresh, {0, 0, 48, 48}, {48, 48}, 8, 17, true},
        // The question mark's tiny last segment shows as a dot.
        {"question dot", M::question, {0, 0, 48, 48}, {48, 48}, 24, 34, true},
        {"under the dot", M::question, {0, 0, 48, 48}, {48, 48}, 24, 38, false},
    };
    for (const Probe& pr : probes) {
        const QImage img = stroke(pr.mark, pr.rect, pr.canvas, pr.mark == M::sentiment ? 1.2 : 2.4);
        EXPECT_EQ(inked(img, pr.x, pr.y), pr.ink) << pr.what;
    }
}

TEST(LeadPanelMarkTest, IconAndTileScaleWithTheirSize) {
    EXPECT_DOUBLE_EQ(LeadPanelIcon(M::note, 14).strokeWidth(), 1.0);
    EXPECT_DOUBLE_EQ(LeadPanelIcon(M::note, 28).strokeWidth(), 2.0);

    QWidget host;
    auto* tile = new LeadPanelIconTile(M::note, 30, Qt::black, &host);
    EXPECT_DOUBLE_EQ(tile->iconSize(), 16.8);
    EXPECT_DOUBLE_EQ(tile->radius(), 9.6);
    EXPECT_EQ(tile->size(), QSize(30, 30));
    // The square is the tone at 7 % (black over white: 255 × 0.93), its
    // rounded corners leave the background.
    host.setAutoFillBackground(true);
    host.setPalette(QPalette(Qt::white));
    host.resize(30, 30);
    const QImage img = host.grab().toImage();
    EXPECT_NEAR(qRed(img.pixel(15, 2)), 237, 2);
    EXPECT_EQ(qRed(img.pixel(0, 0)), 255);
    // The icon strokes in the tone itself.
    EXPECT_LT(qRed(img.pixel(15, 12)), 150);  // the page's first line: 6.6 + 8 × 0.7
}

TEST(LeadPanelMarkTest, EmptyStateWrapsItsDetailInFull) {
    const QString detail =
        "Every stage change, call, payment and automation will land here as it happens, "
        "however long the lead's story turns out to be.";
    LeadPanelEmpty empty(M::timeline, "No history yet", detail);
    EXPECT_EQ(empty.detail(), detail);
    EXPECT_EQ(empty.title(), "No history yet");
    const int narrow = empty.layout()->heightForWidth(200);
    const int wide = empty.layout()->heightForWidth(600);
    EXPECT_GT(narrow, wide);
    empty.resize(200, narrow);
    saveShot(&empty, "lead-panel-empty-narrow");
}

TEST(LeadPanelMarkTest, SheetOfAllMarks) {
    QWidget sheet;
    sheet.setAutoFillBackground(true);
    sheet.setPalette(QPalette(Qt::white));
    auto* grid = new QGridLayout(&sheet);
    grid->setSpacing(14);
    int i = 0;
    for (M m : LeadPanelMarks::all()) {
        auto* cell = new QVBoxLayout;
        auto* icon = new LeadPanelIcon(m, 28);
        icon->setColor(PanelColor::ink());
        cell->addWidget(icon, 0, Qt::AlignHCenter);
        auto* label = new QLabel(LeadPanelMarks::name(m));
        cell->addWidget(label, 0, Qt::AlignHCenter);
        grid->addLayout(cell, i / 7, i % 7);
        ++i;
    }
    grid->addWidget(new LeadPanelIconTile(M::calendar, 40, QColor(4, 106, 72)), 4, 0, Qt::AlignHCenter);
    grid->addWidget(new LeadPanelIconTile(M::refund, 30, QColor(90, 100, 120)), 4, 1, Qt::AlignHCenter);
    const QImage shot = saveShot(&sheet, "lead-panel-marks", 2.0);
    EXPECT_FALSE(shot.isNull());
    EXPECT_EQ(i, 28);
}

}  // namespace
}  // namespace tavik::test
