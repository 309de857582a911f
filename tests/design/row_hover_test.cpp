#include "ui/design/row_hover.h"

#include "core/util/hover_gate.h"
#include "support/qt/shots.h"
#include "ui/design/ax_lean.h"
#include "ui/design/os.h"

#include "widget_helpers.h"

#include <QAccessible>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavik {
namespace {

// A list row that lights up while its hover flag is set.
class HoverSampleRow : public QWidget {
public:
    explicit HoverSampleRow(const QString& title, QWidget* parent = nullptr) : QWidget(parent), title_(title) {
        setFixedSize(260, 36);
        RowHover::attach(
            this,
            [this](bool on) {
                writes.push_back(on);
                hovered = on;
                update();
            },
            [this] { ++leaves; });
    }

    bool hovered = false;
    std::vector<bool> writes;
    int leaves = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (hovered) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, 18));
            p.drawRoundedRect(QRectF(rect()).adjusted(4, 2, -4, -2), 8, 8);
        }
        p.setPen(QColor(20, 20, 22));
        p.setFont(OS::tavikText(13, QFont::Medium));
        p.drawText(rect().adjusted(14, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, title_);
    }

private:
    QString title_;
};

// Stands in for the scroll watch's rule: while `scrolling`, nothing lights up.
class RowHoverTest : public ::testing::Test {
protected:
    void SetUp() override {
        HoverGate::install([this](bool over) {
            ++asks;
            return over && !scrolling;
        });
    }
    void TearDown() override { HoverGate::install({}); }

    bool scrolling = false;
    int asks = 0;
};

enum class RowStep { enter, leave, disableRow, disableList, enableRow, scrollStarts, scrollStops };

TEST_F(RowHoverTest, HoverFollowsTheGateAndTheEnabledState) {
    struct Case {
        const char* name;
        std::vector<RowStep> steps;
        std::vector<bool> writes;
        int leaves;
        bool asksGate;
    };
    using S = RowStep;
    const Case cases[] = {
        {"plain pass", {S::enter, S::leave}, {true, false}, 1, true},
        // Entered during a scroll, the row stays dark when the scroll ends and
        // lights only when the pointer comes in again.
        {"while scrolling",
         {S::scrollStarts, S::enter, S::scrollStops, S::leave, S::enter},
         {false, false, true},
         1,
         true},
        {"leave without having lit", {S::scrollStarts, S::enter, S::leave}, {false, false}, 1, true},
        // Turning disabled with the list clears the row once; after that the row
        // never lights, and leaving it still runs the leave action.
        {"inside a disabled list", {S::disableList, S::enter, S::leave}, {false, false, false}, 2, false},
        {"disabled while hovered", {S::enter, S::disableRow}, {true, false}, 1, true},
        {"disabled, then enabled", {S::disableRow, S::enableRow}, {false}, 1, false},
        {"disabled twice over", {S::disableList, S::disableRow}, {false}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool action : {false, true}) {
            SCOPED_TRACE(action ? "with an action" : "with a binding");
            scrolling = false;
            asks = 0;
            QWidget list;
            auto* row = new HoverSampleRow("Maya Chen", &list);
            std::vector<bool> told;
            auto* plain = new QWidget(&list);
            if (action) RowHoverAction::attach(plain, [&told](bool on) { told.push_back(on); });
            QWidget* target = action ? plain : static_cast<QWidget*>(row);
            for (RowStep step : c.steps) {
                switch (step) {
                    case S::enter:
                        test::hoverIn(target);
                        break;
                    case S::leave:
                        test::hoverOut(target);
                        break;
                    case S::disableRow:
                        target->setEnabled(false);
                        break;
                    case S::disableList:
                        list.setEnabled(false);
                        break;
                    case S::enableRow:
                        target->setEnabled(true);
                        break;
                    case S::scrollStarts:
                        scrolling = true;
                        break;
                    case S::scrollStops:
                        scrolling = false;
                        break;
                }
            }
            if (action) {
                EXPECT_EQ(told, c.writes);
            } else {
                EXPECT_EQ(row->writes, c.writes);
                EXPECT_EQ(row->leaves, c.leaves);
            }
            EXPECT_EQ(asks > 0, c.asksGate);
        }
    }
}

TEST_F(RowHoverTest, ListShotWithOneRowLit) {
    QWidget list;
    list.setAutoFillBackground(true);
    QPalette palette = list.palette();
    palette.setColor(QPalette::Window, Qt::white);
    list.setPalette(palette);
    auto* layout = new QVBoxLayout(&list);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(0);
    std::vector<HoverSampleRow*> rows;
    for (const char* name : {"Maya Chen", "Jonas Weber", "Priya Raman"}) {
        rows.push_back(new HoverSampleRow(name, &list));
        layout->addWidget(rows.back());
    }
    test::hoverIn(rows[1]);
    list.adjustSize();
    const QImage shot = test::saveShot(&list, "row-hover-list");
    const QPoint inRow1 = rows[1]->geometry().topLeft() + QPoint(200, 18);
    const QPoint inRow0 = rows[0]->geometry().topLeft() + QPoint(200, 18);
    EXPECT_NE(shot.pixelColor(inRow1), shot.pixelColor(inRow0)) << "the hovered row is lit";
}

TEST(AXLeanTest, RowIsOneLabelledElementWithoutChildren) {
    QWidget row;
    new QLabel("Maya Chen", &row);
    new QLabel("2 new messages", &row);
    // Asked before it turns lean, the row shows its children.
    QAccessibleInterface* before = QAccessible::queryAccessibleInterface(&row);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->childCount(), 2);

    AXLean::apply(&row, "Maya Chen, 2 new messages");
    QAccessibleInterface* lean = QAccessible::queryAccessibleInterface(&row);
    ASSERT_NE(lean, nullptr);
    EXPECT_EQ(lean->childCount(), 0);
    EXPECT_EQ(lean->child(0), nullptr);
    EXPECT_EQ(lean->text(QAccessible::Name), "Maya Chen, 2 new messages");

    AXLean::apply(&row, "Maya Chen");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&row)->text(QAccessible::Name), "Maya Chen");
    EXPECT_EQ(AXLean::label(&row), "Maya Chen");

    QWidget plain;
    new QLabel("child", &plain);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&plain)->childCount(), 1) << "other widgets keep their children";
}

}  // namespace
}  // namespace tavik
