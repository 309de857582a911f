// The sales evidence card on a real workspace file and a loopback gateway:
// the pause before each request, its four states, folding, the badge and
// bar, and the answers it must drop (another run, another person, another
// account, a lead turned private, anything the decoder rejects).
#include "ui/leads/sales_evidence_card.h"

#include "core/platform/time_format.h"
#include "core/util/delay_scheduler.h"
#include "core/util/main_thread.h"
#include "leads/leads_fixture.h"
#include "leads/sales_evidence_fixture.h"
#include "support/qt/animation_clock.h"
#include "support/qt/shots.h"
#include "ui/design/motion.h"
#include "ui/design/os_button.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>

namespace tavik::test {
namespace {

using nlohmann::json;

class SalesEvidenceCardTest : public LeadsTest {
protected:
    void SetUp() override {
        LeadsTest::SetUp();
        MainThread::drain();
        lead("p1", "Ann", "ann");
        lead("p2", "Bo", "bo");
        // Each person's answer as set, else a well-formed one for them.
        gw().on(SalesEvidence::kPath, [this](const GatewayRequest& r) {
            const std::string person = r.json.value("person", "");
            std::lock_guard lock(mutex_);
            auto it = replies_.find(person);
            return it != replies_.end() ? it->second : Reply::json(evidenceAnswer(2, person));
        });
    }
    void TearDown() override {
        card_.reset();
        // Whatever a worker still posts finds the card gone.
        MainThread::drain();
        OSMotion::setReduce(false);
        LeadsTest::TearDown();
    }

    void answer(const std::string& person, Reply reply) {
        std::lock_guard lock(mutex_);
        replies_[person] = std::move(reply);
    }
    SalesEvidenceCard& show(const std::string& person) {
        card_ =
            std::make_unique<SalesEvidenceCard>(person, 1, nullptr, SalesEvidenceCard::Env{&timers_, &format_, env()});
        card_->resize(360, card_->sizeHint().height());
        card_->show();
        QCoreApplication::processEvents();
        return *card_;
    }
    // The pause passes and the request goes out.
    void pause() { timers_.advance(SalesEvidenceCard::kPauseSeconds); }
    // Waits for the run's answer to come back to this thread and be taken.
    void land() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (card_->inFlight() && std::chrono::steady_clock::now() < deadline) {
            MainThread::waitForWork(std::chrono::milliseconds(100));
            MainThread::drain();
        }
        ASSERT_FALSE(card_->inFlight());
        card_->adjustSize();
        QCoreApplication::processEvents();
    }
    // The answer is back on this thread's queue, not yet taken.
    void answerWaits() { ASSERT_TRUE(MainThread::waitForWork(std::chrono::seconds(10))); }
    size_t asked() { return gw().requests(SalesEvidence::kPath).size(); }
    bool showsText(const QString& text) {
        for (auto* label : card_->findChildren<QLabel*>())
            if (label->isVisibleTo(card_.get()) && label->text().contains(text)) return true;
        return false;
    }
    void press(QAbstractButton* b) {
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    }

    ManualDelayScheduler timers_;
    TimeFormat format_{"UTC", "en_US", clock_};
    std::unique_ptr<SalesEvidenceCard> card_;
    std::mutex mutex_;
    std::map<std::string, Reply> replies_;
};

TEST_F(SalesEvidenceCardTest, LoadsAfterThePauseShowsTheEvidenceAndUnfolds) {
    json a = evidenceAnswer(2, "p1");
    a["signals"][1]["source"].erase("quote");
    answer("p1", Reply::json(a));
    auto& card = show("p1");
    EXPECT_EQ(card.content(), SalesEvidenceCard::Content::loading);
    EXPECT_TRUE(showsText(QString::fromUtf8(SalesEvidenceCard::kLoadingText)));
    EXPECT_EQ(card.taskId(), "p1:1:" + std::to_string(card.refreshCount()));
    saveShot(&card, "sales-evidence-loading");
    saveShot(&card, "sales-evidence-loading", 2);
    timers_.advance(0.2);
    EXPECT_EQ(asked(), 0u) << "nothing before the pause is over";
    timers_.advance(0.05);
    land();

    ASSERT_EQ(card.content(), SalesEvidenceCard::Content::evidence);
    EXPECT_EQ(card.badgeText(), "40/100");
    ASSERT_NE(card.progressBar(), nullptr);
    EXPECT_EQ(card.progressBar()->value(), 40);
    EXPECT_EQ(card.progressBar()->accessibleDescription(), "40 out of 100; not a probability of closing");
    EXPECT_TRUE(showsText("Warming up p1"));
    EXPECT_TRUE(showsText("Price"));
    EXPECT_TRUE(card.findChildren<SalesEvidenceSignalRow*>().empty()) << "folded: no signal rows";
    EXPECT_EQ(card.header()->accessibleName(), "Sales evidence, show sources");
    const auto r = gw().requests(SalesEvidence::kPath);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].json["person"], "p1");
    EXPECT_EQ(r[0].json["version"], 2);
    EXPECT_EQ(r[0].json["token"], "tok-123");
    saveShot(&card, "sales-evidence-folded");
    saveShot(&card, "sales-evidence-folded", 2);

    AnimationClockKeeper keeper;
    press(card.header());
    EXPECT_TRUE(card.expanded());
    EXPECT_LT(card.chevronTurn(), 1) << "the chevron turns over 0.2 s";
    advanceAnimations(250);
    EXPECT_DOUBLE_EQ(card.chevronTurn(), 1);
    EXPECT_EQ(card.header()->accessibleName(), "Sales evidence, collapse");
    const auto rows = card.findChildren<SalesEvidenceSignalRow*>();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0]->objectName(), "interest");
    EXPECT_EQ(rows[0]->sourceLine(),
              QString::fromUtf8("\u201CI want to start next month\u201D Nov 14, 2023, 10:13\u202FPM"));
    EXPECT_EQ(rows[1]->sourceLine(), QString::fromUtf8("Nov 14, 2023, 10:13\u202FPM")) << "no quote: only the time";
    EXPECT_EQ(rows[4]->sourceLine(), "") << "unknown: no source line";
    EXPECT_TRUE(showsText(QString::fromUtf8("\u201Ctoo much\u201D")));
    EXPECT_TRUE(showsText("Asked about dates."));
    EXPECT_TRUE(showsText(QString::fromUtf8("Checked 10:15\u202FPM")));
    ASSERT_NE(card.refreshButton(), nullptr);
    card.adjustSize();
    saveShot(&card, "sales-evidence-unfolded");
    saveShot(&card, "sales-evidence-unfolded", 2);

    // With reduce motion the chevron does not turn, it is there.
    OSMotion::setReduce(true);
    press(card.header());
    EXPECT_FALSE(card.expanded());
    EXPECT_DOUBLE_EQ(card.chevronTurn(), 0);
}

TEST_F(SalesEvidenceCardTest, TryAgainTwiceWithinThePauseSendsOneRequest) {
    answer("p1", Reply::json({{"error", "busy"}}, 500));
    auto& card = show("p1");
    pause();
    land();
    ASSERT_EQ(card.content(), SalesEvidenceCard::Content::unavailable);
    EXPECT_TRUE(showsText(QString::fromUtf8(SalesEvidenceCard::kUnavailableText)));
    saveShot(&card, "sales-evidence-unavailable");
    saveShot(&card, "sales-evidence-unavailable", 2);

    answer("p1", Reply::json(evidenceAnswer(2, "p1")));
    const int before = card.refreshCount();
    press(card.tryAgainButton());
    EXPECT_EQ(card.content(), SalesEvidenceCard::Content::loading);
    EXPECT_EQ(card.tryAgainButton(), nullptr) << "the loading content takes the button away";
    timers_.advance(0.1);
    card.setRevision(2);
    timers_.advance(0.1);
    card.setRevision(3);
    timers_.advance(0.2);
    EXPECT_EQ(asked(), 1u) << "each change restarts the pause";
    timers_.advance(0.05);
    land();
    EXPECT_EQ(asked(), 2u) << "one request for the burst";
    EXPECT_EQ(card.content(), SalesEvidenceCard::Content::evidence);
    EXPECT_EQ(card.taskId(), "p1:3:" + std::to_string(before + 1));

    // "Refresh" stays on screen while evidence is shown: two presses, one request.
    press(card.header());
    press(card.refreshButton());
    timers_.advance(0.1);
    press(card.refreshButton());
    EXPECT_EQ(card.refreshCount(), before + 3);
    timers_.advance(0.2);
    EXPECT_EQ(asked(), 2u);
    timers_.advance(0.05);
    land();
    EXPECT_EQ(asked(), 3u);
}

TEST_F(SalesEvidenceCardTest, SwitchingPersonFoldsAtOnceAndDropsTheEarlierAnswer) {
    auto& card = show("p1");
    pause();
    land();
    press(card.header());
    ASSERT_TRUE(card.expanded());
    ASSERT_TRUE(showsText("Warming up p1"));

    // Every frame painted from here on must be free of p1's evidence.
    struct Probe : QObject {
        SalesEvidenceCard* card;
        int frames = 0;
        int leaks = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() != QEvent::Paint) return false;
            ++frames;
            // Nothing of any evidence while the card waits for a new one.
            if (card->content() != SalesEvidenceCard::Content::loading || !card->badgeText().isEmpty()) ++leaks;
            for (auto* label : card->findChildren<QLabel*>())
                if (label->isVisibleTo(card) && label->text().contains("Warming up")) ++leaks;
            return false;
        }
    } probe;
    probe.card = &card;
    card.installEventFilter(&probe);

    // p2's request goes out and its answer waits; then the card moves back
    // to p1 and p2's answer must not land.
    card.setPersonId("p2");
    EXPECT_FALSE(card.expanded());
    EXPECT_EQ(card.content(), SalesEvidenceCard::Content::loading);
    EXPECT_EQ(card.badgeText(), "");
    card.repaint();
    pause();
    answerWaits();
    card.repaint();
    card.setPersonId("p1");
    MainThread::drain();
    card.repaint();
    EXPECT_EQ(card.content(), SalesEvidenceCard::Content::loading) << "p2's answer was dropped";
    EXPECT_FALSE(card.evidence().has_value());
    card.removeEventFilter(&probe);
    EXPECT_GE(probe.frames, 3);
    EXPECT_EQ(probe.leaks, 0);
    pause();
    land();
    EXPECT_TRUE(showsText("Warming up p1"));
    EXPECT_FALSE(card.expanded()) << "a change of person folds the card";
}

TEST_F(SalesEvidenceCardTest, AVersionOneAnswerWithoutScoreShowsCountsAndNoBar) {
    json a = evidenceAnswer(1, "p1");
    a["blockers"] = json::array();
    answer("p1", Reply::json(a));
    auto& card = show("p1");
    pause();
    land();
    ASSERT_EQ(card.content(), SalesEvidenceCard::Content::evidence);
    EXPECT_EQ(card.badgeText(), "2/4");
    EXPECT_EQ(card.progressBar(), nullptr);
    EXPECT_EQ(card.findChild<QWidget*>("salesEvidenceFirstBlocker"), nullptr);
    press(card.header());
    EXPECT_EQ(card.findChildren<SalesEvidenceSignalRow*>().size(), 4u);
    for (auto* w : card.findChildren<QWidget*>()) EXPECT_FALSE(w->objectName().startsWith("blocker:"));
    card.adjustSize();
    saveShot(&card, "sales-evidence-version-one");
}

// Answers that arrive when they may no longer be shown.
TEST_F(SalesEvidenceCardTest, AnAnswerAfterASignInChangeOrThePersonTurningPrivateIsDropped) {
    struct Case {
        const char* name;
        std::function<void()> meanwhile;
    };
    const std::vector<Case> cases = {
        {"another account signed in",
         [this] {
             AccountCredential other;
             other.token = "tok-456";
             other.email = "someone@else.example";
             signIn(other);
         }},
        {"the lead became private", [this] { exec("UPDATE threads SET private=1 WHERE person_id='p1'"); }},
        {"the lead was archived", [this] { exec("UPDATE threads SET archived=1 WHERE person_id='p1'"); }},
    };
    for (const Case& c : cases) {
        exec("UPDATE threads SET private=0, archived=0");
        signInAs("owner");
        auto& card = show("p1");
        pause();
        answerWaits();
        c.meanwhile();
        MainThread::drain();
        EXPECT_FALSE(card.inFlight()) << c.name;
        EXPECT_FALSE(card.evidence().has_value()) << c.name;
        EXPECT_EQ(card.content(), SalesEvidenceCard::Content::unavailable) << c.name;
    }
}

TEST_F(SalesEvidenceCardTest, BadAnswersEndUnavailableAndRefreshKeepsEvidenceUntilThen) {
    auto& card = show("p1");
    pause();
    land();
    ASSERT_EQ(card.content(), SalesEvidenceCard::Content::evidence);

    json version3 = evidenceAnswer(2, "p1");
    version3["version"] = 3;
    json score101 = evidenceAnswer(2, "p1");
    score101["score"] = 101;
    Reply huge;
    huge.fillerBytes = 10 * 1024 * 1024;
    const std::vector<std::pair<const char*, Reply>> bad = {
        {"not JSON", Reply::text("<<nope>>", 200, "application/json")},
        {"an array", Reply::text("[" + evidenceAnswer(2, "p1").dump() + "]", 200, "application/json")},
        {"a 10 MB body", huge},
        {"a 500 with an HTML page", Reply::text("<html><body>Oops</body></html>", 500, "text/html")},
        {"version 3", Reply::json(version3)},
        {"score 101", Reply::json(score101)},
        {"another person's evidence", Reply::json(evidenceAnswer(2, "p2"))},
    };
    for (const auto& [name, reply] : bad) {
        // Shown evidence stays on screen while the refresh is out.
        answer("p1", Reply::json(evidenceAnswer(2, "p1")));
        if (card.content() != SalesEvidenceCard::Content::evidence) {
            press(card.tryAgainButton());
            pause();
            land();
        }
        ASSERT_EQ(card.content(), SalesEvidenceCard::Content::evidence) << name;
        answer("p1", reply);
        if (!card.expanded()) press(card.header());
        press(card.refreshButton());
        EXPECT_EQ(card.content(), SalesEvidenceCard::Content::evidence) << name << ": refreshing";
        EXPECT_TRUE(card.refreshButton() != nullptr) << name;
        pause();
        EXPECT_EQ(card.content(), SalesEvidenceCard::Content::evidence) << name << ": in flight";
        land();
        EXPECT_EQ(card.content(), SalesEvidenceCard::Content::unavailable) << name;
        EXPECT_FALSE(card.evidence().has_value()) << name;
        EXPECT_TRUE(showsText(QString::fromUtf8(SalesEvidenceCard::kUnavailableText))) << name;
    }
}

TEST_F(SalesEvidenceCardTest, TheApplicationTurningActiveReloadsKeepingTheEvidenceMeanwhile) {
    auto& card = show("p1");
    pause();
    land();
    json fresh = evidenceAnswer(2, "p1");
    fresh["headline"] = "Ready to book";
    answer("p1", Reply::json(fresh));
    const int before = card.refreshCount();
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_EQ(card.refreshCount(), before);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(card.refreshCount(), before + 1);
    pause();
    EXPECT_TRUE(card.inFlight());
    EXPECT_TRUE(showsText("Warming up p1"));
    land();
    EXPECT_TRUE(showsText("Ready to book"));
    EXPECT_EQ(asked(), 2u);
}

TEST_F(SalesEvidenceCardTest, LeavingTheScreenCancelsTheRunAndAPrivateLeadIsNeverAsked) {
    auto& card = show("p1");
    card.hide();
    pause();
    EXPECT_EQ(asked(), 0u);
    card.show();
    pause();
    land();
    EXPECT_EQ(card.content(), SalesEvidenceCard::Content::evidence);

    exec("UPDATE threads SET private=1 WHERE person_id='p2'");
    card.setPersonId("p2");
    pause();
    EXPECT_FALSE(card.inFlight());
    EXPECT_EQ(card.content(), SalesEvidenceCard::Content::unavailable);
    EXPECT_EQ(asked(), 1u);

    std::unique_ptr<QWidget> tab(SalesEvidenceCard::profileTab("p2", true, 1, nullptr));
    EXPECT_EQ(tab->findChild<SalesEvidenceCard*>(), nullptr);
    EXPECT_NE(tab->findChild<QLabel*>("salesEvidencePrivate"), nullptr);
}

}  // namespace
}  // namespace tavik::test
