// The "Create automation" sheet over a real workspace database: what the
// gallery lists for a goal and a search, the preview, and the automations
// its two buttons make.
#include "ui/automations/new_automation_sheet.h"

#include "core/automations/automation_summary.h"

#include "automations/automation_store_fixture.h"
#include "support/qt/animation_clock.h"
#include "support/qt/shots.h"
#include "ui/design/motion_effects.h"
#include "ui/design/os_button.h"
#include "ui/design/os_pill_button.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gmock/gmock.h>

#include <memory>

namespace tavik::test {
namespace {

using ::testing::ElementsAre;
using Goal = AutomationTemplate::Goal;

const QString kShots = QStringLiteral("automation-shots");

class NewAutomationSheetTest : public AutomationStoreFixture {
protected:
    void SetUp() override {
        AutomationStoreFixture::SetUp();
        // Inside a window, as presented: the rounded surface clips a child.
        window = std::make_unique<QWidget>();
        window->resize(NewAutomationSheet::kWidth, NewAutomationSheet::kHeight);
        sheet = new NewAutomationSheet([this](const std::string& id) { created.push_back(id); }, [this] { ++closes; },
                                       store, window.get());
        window->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        window.reset();
        AutomationStoreFixture::TearDown();
    }
    std::vector<std::string> titles() {
        std::vector<std::string> out;
        for (const auto& s : sheet->shownSections()) out.push_back(s.title.toStdString());
        return out;
    }
    std::vector<std::string> ids(std::size_t section = 0) { return sheet->shownSections().at(section).ids; }
    QWidget* cardOf(const std::string& id) {
        flush();
        for (auto* card : sheet->findChildren<QWidget*>(QStringLiteral("card")))
            if (card->accessibleDescription().toStdString() == id) return card;
        return nullptr;
    }
    QStringList labelsNamed(const QString& name) {
        flush();
        QStringList out;
        for (auto* label : sheet->findChildren<QLabel*>(name)) out << label->text();
        return out;
    }
    void shot(const char* name) {
        flush();
        QApplication::processEvents();
        advanceAnimations(1000);
        saveShot(window.get(), QString::fromUtf8(name), 1.0, kShots);
    }
    // Replaced faces and sections go on the next turn of the event loop.
    static void flush() { QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    void settle() {
        QApplication::processEvents();
        MainThread::drain();
    }

    // Arrivals that start after earlier ones have ended run on the test's time.
    AnimationClockKeeper keeper;
    std::unique_ptr<QWidget> window;
    NewAutomationSheet* sheet = nullptr;
    std::vector<std::string> created;
    int closes = 0;
};

TEST_F(NewAutomationSheetTest, GoalAndSearchNarrowTheGallery) {
    EXPECT_EQ(sheet->size(), QSize(1024, 704));
    EXPECT_THAT(titles(), ElementsAre("Everyday essentials", "Keep the conversation going"));
    EXPECT_THAT(ids(0), ElementsAre("dm-high-intent", "story-reply-dm", "dm-keyword", "book-call-dm"));
    EXPECT_THAT(ids(1), ElementsAre("consult-setter", "collect-email", "new-lead-welcome", "story-mention-thanks"));
    ASSERT_NE(cardOf("consult-setter"), nullptr);
    EXPECT_EQ(cardOf("consult-setter")->findChild<QLabel*>(QStringLiteral("stepCountText"))->text(), "4 steps");
    EXPECT_EQ(cardOf("dm-keyword")->findChild<QLabel*>(QStringLiteral("stepCountText"))->text(), "1 step");
    shot("new-automation-gallery");

    sheet->chooseGoal(Goal::qualify);
    EXPECT_THAT(titles(), ElementsAre("2 templates"));
    EXPECT_THAT(ids(), ElementsAre("consult-setter", "collect-email"));
    shot("new-automation-goal");
    // The same goal again lets go of it.
    sheet->chooseGoal(Goal::qualify);
    EXPECT_THAT(titles(), ElementsAre("Everyday essentials", "Keep the conversation going"));

    // Typing goes through the field.
    QTest::keyClicks(sheet->searchField(), "STORY");
    EXPECT_EQ(sheet->search(), "STORY");
    EXPECT_THAT(ids(), ElementsAre("story-reply-dm", "story-mention-thanks"));
    sheet->searchField()->setText("keyword");
    EXPECT_THAT(titles(), ElementsAre("3 templates"));

    sheet->searchField()->setText("guide");
    sheet->chooseGoal(Goal::calls);
    EXPECT_THAT(titles(), ElementsAre("No matching templates"));
    EXPECT_THAT(labelsNamed(QStringLiteral("emptyLine")),
                ElementsAre("Try a different search or choose All templates."));
    shot("new-automation-no-match");

    // "All templates" clears both filters, the field too.
    sheet->chooseAllTemplates();
    EXPECT_EQ(sheet->goal(), std::nullopt);
    EXPECT_EQ(sheet->searchField()->text(), "");
    EXPECT_EQ(titles().size(), 2u);
}

TEST_F(NewAutomationSheetTest, HoverFollowsTheLastCardEntered) {
    sheet->hoverEntered("dm-keyword");
    sheet->hoverEntered("book-call-dm");
    // The first card reports leaving late: the second keeps the highlight.
    sheet->hoverLeft("dm-keyword");
    EXPECT_EQ(sheet->hovered(), "book-call-dm");
    sheet->hoverLeft("book-call-dm");
    EXPECT_EQ(sheet->hovered(), "");
}

TEST_F(NewAutomationSheetTest, PreviewShowsStepsAndCustomizeCreatesOnce) {
    sheet->chooseGoal(Goal::resources);
    QTest::mouseClick(cardOf("dm-high-intent"), Qt::LeftButton);
    settle();
    ASSERT_TRUE(sheet->preview());
    EXPECT_EQ(sheet->preview()->id, "dm-high-intent");
    // The preview arrives (it is not left lowered and dimmed).
    auto* arrival = sheet->findChild<QWidget*>(QStringLiteral("preview"))->findChild<LocalArrival*>();
    ASSERT_NE(arrival, nullptr);
    EXPECT_TRUE(arrival->ready());
    // A resource step reads the template's setup text.
    EXPECT_THAT(labelsNamed(QStringLiteral("stepDetail")), ElementsAre("Choose your post, keyword, and resource."));
    EXPECT_THAT(labelsNamed(QStringLiteral("triggerLine")).size(), 1);
    shot("new-automation-preview");

    // The goal survives the visit; the back control returns to the gallery.
    sheet->backToGallery();
    EXPECT_EQ(sheet->goal(), Goal::resources);
    EXPECT_EQ(titles(), std::vector<std::string>{"2 templates"});

    sheet->chooseAllTemplates();
    QTest::mouseClick(cardOf("consult-setter"), Qt::LeftButton);
    settle();
    EXPECT_EQ(labelsNamed(QStringLiteral("stepName")),
              QStringList({"Ask a Question", "Ask a Question", "Tell Team", "End Automation"}));
    // Other steps than resources read their own summary.
    const auto details = labelsNamed(QStringLiteral("stepDetail"));
    ASSERT_EQ(details.size(), 4);
    const auto& setter = *sheet->preview();
    for (int i = 0; i < 4; ++i) {
        AutomationNode step;
        step.kind = setter.steps[i].kind;
        step.config = setter.steps[i].config;
        EXPECT_EQ(details[i].toStdString(), AutomationSummary::line(step, store)) << i;
        EXPECT_FALSE(details[i].isEmpty()) << i;
    }
    shot("new-automation-preview-questions");
    ASSERT_NE(sheet->customizeButton(), nullptr);
    QTest::mouseClick(sheet->customizeButton(), Qt::LeftButton);
    settle();
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(store.nodes(created[0]).size(), 4u);
    EXPECT_EQ(one("SELECT name FROM automations"), "Understand their needs");
    EXPECT_EQ(closes, 0);

    QTest::mouseClick(sheet->closeButton(), Qt::LeftButton);
    EXPECT_EQ(closes, 1);
}

TEST_F(NewAutomationSheetTest, AFailedCreateStaysOnThePreview) {
    sql("CREATE TRIGGER refuse_third_step BEFORE INSERT ON automation_nodes "
        "WHEN (SELECT COUNT(*) FROM automation_nodes WHERE automation_id = NEW.automation_id) >= 2 "
        "BEGIN SELECT RAISE(ABORT, 'third step refused'); END");
    QTest::mouseClick(cardOf("collect-email"), Qt::LeftButton);
    settle();
    QTest::mouseClick(sheet->customizeButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(created.empty());
    ASSERT_TRUE(sheet->preview());
    EXPECT_EQ(sheet->preview()->id, "collect-email");
    EXPECT_FALSE(sheet->customizeButton()->busy());
    EXPECT_EQ(one("SELECT COUNT(*) FROM automations"), "0");
}

TEST_F(NewAutomationSheetTest, BuildFromScratchMakesAPlainAutomation) {
    QTest::mouseClick(sheet->scratchButton(), Qt::LeftButton);
    settle();
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(rows("SELECT id, name, trigger_kind, trigger_json FROM automations"),
              (Rows{{created[0], "New automation", "dm_keyword", "{}"}}));
    EXPECT_FALSE(sheet->scratchButton()->busy());
}

}  // namespace
}  // namespace tavik::test
