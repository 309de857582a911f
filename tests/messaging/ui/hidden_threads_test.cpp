// The "Hidden from the inbox" panel on a real workspace store: excluding a
// typed handle, what a blank one says, who sees and restores what, a restore
// while the live inbox watches the store, and the empty state; with its
// pictures.
#include "ui/messaging/hidden_threads.h"

#include "core/messaging/stage_tone.h"
#include "support/inbox_model_fixture.h"
#include "support/qt/shots.h"
#include "ui/design/ghost_rows.h"
#include "ui/design/os_button.h"
#include "ui/design/os_pill_button.h"
#include "ui/design/qt_main_thread.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavik::test {
namespace {

void settleHiddenEvents() {
    QCoreApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class HiddenThreadsTest : public InboxModelTest {
protected:
    void TearDown() override {
        panel.reset();
        settleHiddenEvents();
        MainThread::install(nullptr);
        InboxModelTest::TearDown();
    }

    HiddenThreads& show() {
        panel = std::make_unique<HiddenThreads>(HiddenThreads::Env{*db, clock}, [this] {
            ++reloads;
            if (model) model->reload(false);
        });
        panel->show();
        panel->resize(panel->sizeHint());
        return *panel;
    }
    // A lead whose thread carries the given columns, written outside the log.
    void marked(const std::string& id, const std::string& name, const std::string& assignments, double lastAt) {
        lead(id, name);
        local("UPDATE threads SET " + assignments + ", last_message_at = ? WHERE id = ?", {lastAt, "t_" + id});
    }
    void exclude(const std::string& handle) {
        local("INSERT INTO excluded_accounts (handle, at) VALUES (?, ?)", {handle, clock.now()});
    }
    std::vector<std::string> listed() const {
        std::vector<std::string> out;
        for (auto* row : panel->rowViews())
            out.push_back(row->title().toStdString() + " · " + row->reasonText().toStdString());
        return out;
    }
    HiddenThreadRow* rowOf(const std::string& person) const {
        for (auto* row : panel->rowViews())
            if (row->row().person == person) return row;
        return nullptr;
    }
    std::vector<std::string> excluded() {
        std::vector<std::string> out;
        db->read([&](sqlite3* h) {
            Statement st(h, "SELECT handle FROM excluded_accounts ORDER BY handle");
            while (st.step() == SQLITE_ROW) out.push_back(st.text(0));
        });
        return out;
    }
    void press(const QString& typed) {
        panel->field()->setText(typed);
        QTest::keyClick(panel->field(), Qt::Key_Return);
    }

    std::unique_ptr<HiddenThreads> panel;
    int reloads = 0;
};

TEST_F(HiddenThreadsTest, ATypedHandleIsExcludedInItsStoredFormAndListed) {
    lead("foobar", "Foo Bar");
    auto& view = show();
    EXPECT_TRUE(view.rows().empty());
    EXPECT_FALSE(view.addButton()->isVisible()) << "no Add while the field is empty";

    view.field()->setText("  @FooBar ");
    EXPECT_TRUE(view.addButton()->isVisible());
    QTest::keyClick(view.field(), Qt::Key_Return);

    EXPECT_EQ(excluded(), std::vector<std::string>{"foobar"});
    EXPECT_EQ(reloads, 1);
    EXPECT_TRUE(view.field()->text().isEmpty());
    EXPECT_FALSE(view.addButton()->isVisible());
    EXPECT_EQ(listed(), std::vector<std::string>{"Foo Bar · Excluded by you"});
    EXPECT_EQ(rowOf("foobar")->secondLine(), "@foobar");
    EXPECT_FALSE(view.blankNote()->isVisible());

    // Excluding it again replaces the entry and reads the list again.
    press("foobar");
    EXPECT_EQ(excluded(), std::vector<std::string>{"foobar"});
    EXPECT_EQ(reloads, 2);
}

TEST_F(HiddenThreadsTest, ABlankHandleWritesNothingAndSaysWhy) {
    auto& view = show();
    const int logged = changeRows("excluded_accounts");
    for (const char* typed : {"", "   ", "@", " @ "}) {
        press(typed);
        EXPECT_TRUE(excluded().empty()) << '"' << typed << '"';
        EXPECT_EQ(changeRows("excluded_accounts"), logged) << '"' << typed << '"';
        EXPECT_EQ(reloads, 0) << '"' << typed << '"';
        EXPECT_EQ(view.field()->text(), QString(typed)) << "the text stays";
        EXPECT_TRUE(view.blankNote()->isVisible()) << '"' << typed << '"';
        EXPECT_EQ(view.blankNote()->text(), "Type a handle to exclude.");
    }
    // The next edit clears the note; the Add button says the same as Return.
    QTest::keyClick(view.field(), Qt::Key_Space);
    EXPECT_FALSE(view.blankNote()->isVisible());
    ASSERT_TRUE(view.addButton()->isVisible());
    view.addButton()->click();
    EXPECT_TRUE(view.blankNote()->isVisible());
    EXPECT_TRUE(excluded().empty());
}

TEST_F(HiddenThreadsTest, OnlyTheOwnerSeesPrivateJunkAndRestores) {
    marked("priv", "Private Pat", "spam = 1, spam_why = 'Crypto pitch', private = 1, archived = 1", 300);
    marked("junk", "Junk Jo", "spam = 1, archived = 1", 200);
    marked("both", "Both Bea", "spam = 1, spam_why = 'Giveaway scam', archived = 1", 100);
    exclude("both");

    signInAs("manager");
    auto& view = show();
    EXPECT_EQ(listed(), (std::vector<std::string>{"Junk Jo · Judged as junk", "Both Bea · Excluded by you"}));
    rowOf("junk")->restoreButton()->click();
    settleHiddenEvents();
    EXPECT_EQ(reloads, 1) << "the reload runs whatever the restore answered";
    EXPECT_TRUE(rowOf("junk")) << "a manager's restore changes nothing";

    signOut();  // the owner
    view.hide();
    view.show();
    EXPECT_EQ(listed(), (std::vector<std::string>{"Private Pat · Judged as junk", "Junk Jo · Judged as junk",
                                                  "Both Bea · Excluded by you"}));
    EXPECT_TRUE(view.dividerUnder(0));
    EXPECT_TRUE(view.dividerUnder(1));
    EXPECT_FALSE(view.dividerUnder(2)) << "none under the last row";

    rowOf("priv")->restoreButton()->click();
    settleHiddenEvents();
    EXPECT_TRUE(rowOf("priv")) << "a private conversation is never restored here";

    rowOf("junk")->restoreButton()->click();
    settleHiddenEvents();
    EXPECT_FALSE(rowOf("junk"));

    // An excluded account's restore lifts the exclusion only: its junk mark
    // keeps it listed, now under its own reason.
    rowOf("both")->restoreButton()->click();
    settleHiddenEvents();
    EXPECT_TRUE(excluded().empty());
    ASSERT_TRUE(rowOf("both"));
    EXPECT_EQ(rowOf("both")->reasonText(), "Judged as junk");
    EXPECT_EQ(rowOf("both")->secondLine(), "Giveaway scam");
    EXPECT_EQ(reloads, 4);
}

TEST_F(HiddenThreadsTest, ARestoreWhileTheLiveInboxWatchesReturnsAndRebuildsIt) {
    marked("junk", "Junk Jo", "spam = 1, archived = 1", 100);
    lead("kept", "Kept Kim");
    open();
    ASSERT_EQ(ids(model->rows()), std::vector<std::string>{"kept"});
    // From here on the model's observer and builds post to the Qt event loop
    // of this thread, as in the program.
    QtMainThread::install();
    auto& view = show();
    ASSERT_TRUE(rowOf("junk"));

    // The restore waits on the database queue, where the model's observer
    // runs; should anything there wait for this thread, the watchdog ends
    // the run instead of letting it hang.
    std::mutex m;
    std::condition_variable returned;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock lock(m);
        if (!returned.wait_for(lock, std::chrono::seconds(60), [&] { return done; })) {
            std::fputs("A restore from the UI thread never returned: the database queue waits for it.\n", stderr);
            std::abort();
        }
    });
    rowOf("junk")->restoreButton()->click();
    {
        std::lock_guard lock(m);
        done = true;
    }
    returned.notify_all();
    watchdog.join();

    EXPECT_EQ(reloads, 1);
    EXPECT_FALSE(rowOf("junk"));
    EXPECT_TRUE(view.emptyState()->isVisible());
    // The rebuild it asked for comes back through the event loop.
    const auto back = [&] {
        const auto now = ids(model->rows());
        return std::find(now.begin(), now.end(), "junk") != now.end();
    };
    EXPECT_TRUE(QTest::qWaitFor(back, 60'000)) << "the inbox never listed the restored conversation";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !model->busy(); }, 60'000));
}

TEST_F(HiddenThreadsTest, NothingHiddenShowsTheGhostRowsAndBothLooksArePictured) {
    auto& view = show();
    EXPECT_FALSE(view.list()->isVisible());
    ASSERT_TRUE(view.emptyState()->isVisible());
    EXPECT_EQ(view.emptyState()->count(), 3);
    EXPECT_EQ(view.emptyState()->avatar(), 26);
    EXPECT_EQ(view.emptyState()->spacing(), 8);
    EXPECT_EQ(view.emptyState()->caption(),
              "Nothing is hidden. Excluded accounts and anything Tavik judged as junk are listed here.");
    for (double scale : {1.0, 2.0}) ASSERT_FALSE(saveShot(&view, "hidden-threads-empty", scale).isNull());

    marked("ann", "Ann Rivera", "spam = 1, spam_why = 'Crypto pitch', archived = 1", 500);
    marked("bot", "", "automation = 1, automation_why = 'Sent through a BROADCAST list', archived = 1", 400);
    marked("jo", "Jo Park", "spam = 1", 300);
    lead("fam", "Family Friend");
    exclude("fam");
    view.hide();
    view.show();
    view.resize(view.sizeHint());
    EXPECT_TRUE(view.list()->isVisible());
    EXPECT_FALSE(view.emptyState()->isVisible());
    EXPECT_EQ(listed(), (std::vector<std::string>{"Ann Rivera · Judged as junk", "@bot · Automation",
                                                  "Jo Park · Judged as junk", "Family Friend · Excluded by you"}));
    EXPECT_EQ(rowOf("jo")->secondLine(), "@jo") << "a junk row without a reason shows its handle";
    const StageRgb warn = StageToneColors::color(StageTone::warn, true);
    EXPECT_EQ(rowOf("bot")->reasonColor(), QColor(warn.r, warn.g, warn.b));
    EXPECT_LE(view.list()->height(), HiddenThreads::kListMaxHeight);
    for (double scale : {1.0, 2.0}) ASSERT_FALSE(saveShot(&view, "hidden-threads", scale).isNull());
}

}  // namespace
}  // namespace tavik::test
