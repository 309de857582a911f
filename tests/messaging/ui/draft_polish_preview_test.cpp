#include "ui/messaging/draft_polish_preview.h"

#include "composer_view_fixture.h"
#include "support/qt/shots.h"
#include "support/test_gateway.h"
#include "ui/design/os_pill_button.h"

#include <QLabel>
#include <QTest>
#include <QTextEdit>

#include <nlohmann/json.hpp>

#include <deque>
#include <functional>

namespace tavik::test {
namespace {

// The composer of Ann's conversation with the improvement card installed;
// the gateway calls wait until the test lets them run.
class DraftPolishPreviewTest : public ComposerViewTest {
protected:
    void SetUp() override {
        ComposerViewTest::SetUp();
        DraftPolishPreview::install({[this](std::function<void()> task) { tasks.push_back(std::move(task)); }});
    }
    void TearDown() override {
        ComposerView::installPolish({});
        view.reset();
        land();
        ComposerViewTest::TearDown();
    }
    // The assistant answers every draft with `text`.
    void answer(const std::string& text) {
        gateway.on("/run", Reply::json({{"text", nlohmann::json{{"text", text}}.dump()}}));
    }
    // Runs the waiting gateway calls and delivers their answers.
    void land() {
        while (!tasks.empty()) {
            auto task = std::move(tasks.front());
            tasks.pop_front();
            task();
        }
        settle();
    }
    DraftPolishPreview* openPreview(ComposerView& v) {
        QTest::mouseClick(v.input()->leadButton(), Qt::LeftButton);
        settle();
        return v.polishRegion()->findChild<DraftPolishPreview*>();
    }
    static std::string suggestionText(DraftPolishPreview& p) {
        return static_cast<QTextEdit*>(p.suggestionView())->toPlainText().toStdString();
    }

    std::deque<std::function<void()>> tasks;
};

TEST_F(DraftPolishPreviewTest, TheImprovedDraftReplacesTheDraftOnlyWhileItIsTheOneImproved) {
    ComposerView& v = open();
    v.resize(620, 420);
    v.model().setDraft("hey ann, the call is at 5pm and the 50% offer ends friday");
    v.model().setUsedDraft("hey ann, the call is at 5pm");
    answer("Hi Ann, our call is at 5pm, and the 50% offer ends on Friday.");

    DraftPolishPreview* p = openPreview(v);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(v.polishRegion()->isVisible());
    EXPECT_TRUE(p->workingLine()->isVisible());
    EXPECT_EQ(p->dismissLabel(), "Cancel");
    EXPECT_FALSE(p->useButton()->isVisible());
    EXPECT_FALSE(p->improveButton()->isVisible());
    saveShot(&v, "polish-preview-working");

    land();
    EXPECT_FALSE(p->workingLine()->isVisible());
    ASSERT_TRUE(p->suggestionView()->isVisible());
    EXPECT_EQ(suggestionText(*p), "Hi Ann, our call is at 5pm, and the 50% offer ends on Friday.");
    EXPECT_FALSE(p->note()->isVisible());
    EXPECT_EQ(p->dismissLabel(), "Keep original");
    EXPECT_TRUE(p->useButton()->isVisible());
    saveShot(&v, "polish-preview-suggesting");

    // An edit makes the suggestion stale: it can only be made again.
    v.model().setDraft("hey ann, the call is at 5pm and the 50% offer ends friday!");
    settle();
    EXPECT_TRUE(p->note()->isVisible());
    EXPECT_EQ(p->note()->text(), QString::fromUtf8(DraftPolishPreview::kDraftChanged));
    EXPECT_FALSE(p->useButton()->isVisible());
    EXPECT_TRUE(p->improveButton()->isVisible());

    v.model().setDraft("hey ann, the call is at 5pm and the 50% offer ends friday");
    settle();
    ASSERT_TRUE(p->useButton()->isVisible());
    QTest::mouseClick(p->useButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(v.model().draft().get(), "Hi Ann, our call is at 5pm, and the 50% offer ends on Friday.");
    EXPECT_EQ(v.model().usedDraft().get(), std::nullopt);
    EXPECT_FALSE(v.polishOpen());
    EXPECT_FALSE(v.polishRegion()->isVisible());
    EXPECT_EQ(v.polishRegion()->findChild<DraftPolishPreview*>(), nullptr);
}

TEST_F(DraftPolishPreviewTest, ARefusedAnswerSaysSoAndKeepOriginalClosesTheRegion) {
    ComposerView& v = open();
    v.resize(620, 360);
    v.model().setDraft("see you at 5pm");
    answer("See you at 6pm.");

    DraftPolishPreview* p = openPreview(v);
    ASSERT_NE(p, nullptr);
    land();
    ASSERT_TRUE(p->errorLine()->isVisible());
    EXPECT_EQ(p->errorLine()->text(), QString::fromUtf8(DraftPolishModel::kFailedText));
    EXPECT_FALSE(p->suggestionView()->isVisible());
    EXPECT_FALSE(p->useButton()->isVisible());
    EXPECT_TRUE(p->improveButton()->isVisible()) << "the draft can be tried again";
    saveShot(&v, "polish-preview-refused");

    QTest::mouseClick(p->findChild<QWidget*>(QStringLiteral("tavik.polish.keep")), Qt::LeftButton);
    settle();
    EXPECT_EQ(v.model().draft().get(), "see you at 5pm");
    EXPECT_FALSE(v.polishOpen());
    EXPECT_FALSE(v.polishRegion()->isVisible());
}

TEST_F(DraftPolishPreviewTest, ClosingWhileWorkingDropsTheLateAnswer) {
    ComposerView& v = open();
    v.model().setDraft("see you at 5pm");
    answer("See you at 5pm.");
    DraftPolishPreview* p = openPreview(v);
    ASSERT_NE(p, nullptr);
    QTest::mouseClick(p->dismissButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(v.polishOpen());
    land();
    EXPECT_EQ(v.model().draft().get(), "see you at 5pm");
    EXPECT_FALSE(v.polishRegion()->isVisible());
}

}  // namespace
}  // namespace tavik::test
