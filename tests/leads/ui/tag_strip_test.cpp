// A lead's tag strip and its picker on a real workspace store: what the
// strip shows while loads come and go, removing, and what the picker lists,
// creates and applies.
#include "ui/leads/tag_strip.h"

#include "core/leads/tag_rules.h"
#include "core/util/main_thread.h"
#include "leads/leads_fixture.h"
#include "support/qt/shots.h"
#include "ui/design/design_environment.h"
#include "ui/design/os.h"
#include "ui/design/os_button.h"
#include "ui/design/qt_main_thread.h"
#include "ui/leads/add_tag_button.h"
#include "ui/leads/removable_tag.h"
#include "ui/leads/signal_detail_popover.h"
#include "ui/leads/tag_picker.h"
#include "ui/leads/tag_row.h"
#include "ui/messaging/stage_pill.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tavik::test {
namespace {

using StripLabels = std::vector<std::string>;

// Loads the test finishes by hand, in any order.
struct HeldTagLoads {
    struct Pending {
        std::string person;
        TagViewEnv::Deliver deliver;
    };
    std::vector<Pending> pending;
    TagViewEnv::Loader loader() {
        return [this](const std::string& person, TagViewEnv::Deliver deliver) {
            pending.push_back({person, std::move(deliver)});
        };
    }
};

void settleStripEvents() {
    QCoreApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class TagStripTest : public LeadsTest {
protected:
    void SetUp() override {
        LeadsTest::SetUp();
        QtMainThread::install();
        // A catalogue of the test's own.
        exec("DELETE FROM tags");
        lead("p1", "Ann", "ann");
        lead("p2", "Bo", "bo");
        store_ = std::make_unique<TagStore>(env());
    }
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowFlags().testFlag(Qt::Popup)) w->close();
        settleStripEvents();
        QThreadPool::globalInstance()->waitForDone();
        settleStripEvents();
        TagRules::install({});
        store_.reset();
        MainThread::install(nullptr);
        LeadsTest::TearDown();
    }

    TagViewEnv viewEnv(TagViewEnv::Loader loader) {
        return {
            *store_, env(),
            [this](const std::string& label, const std::string& person) { learned.push_back(label + "@" + person); },
            std::move(loader)};
    }
    std::unique_ptr<TagStrip> strip(const std::string& person, TagViewEnv::Loader loader) {
        auto made = std::make_unique<TagStrip>(person, 1, new StagePillOS("new_lead", "New lead", false), nullptr,
                                               viewEnv(std::move(loader)));
        made->resize(420, 80);
        made->show();
        return made;
    }
    void catalogue(const std::vector<std::string>& labels) {
        for (const auto& label : labels)
            exec("INSERT INTO tags(id, label, updated_at) VALUES('" + TagStore::id(label) + "','" + label + "',1)");
        store_->loadAll();
    }
    void applied(const std::string& person, const std::string& label, const std::string& by = "human",
                 const std::string& why = "", double at = 10) {
        exec("INSERT INTO person_tags(person_id, tag_id, at, by, why) VALUES('" + person + "','" + TagStore::id(label) +
             "'," + std::to_string(at) + ",'" + by + "','" + why + "')");
    }
    static StripLabels pillLabels(const TagStrip& s) {
        StripLabels out;
        for (RemovableTag* pill : s.pills()) out.push_back(pill->tag().label);
        return out;
    }
    static StripLabels rowTexts(const TagPicker& picker) {
        StripLabels out;
        for (TagRow* row : picker.rows()) out.push_back(row->rowText().toStdString());
        return out;
    }
    StripLabels tagsOf(const std::string& person) {
        StripLabels out;
        for (const auto& t : PersonTagPresentation::load(person, env())) out.push_back(t.tag.label);
        return out;
    }
    static PersonTagPresentation presented(const std::string& label) {
        PersonTagPresentation p;
        p.tag = {TagStore::id(label), label, std::nullopt, std::nullopt, std::nullopt};
        p.by = "human";
        return p;
    }

    std::unique_ptr<TagStore> store_;
    StripLabels learned;
};

TEST_F(TagStripTest, ASwitchedStripNeverShowsThePreviousPersonsTags) {
    HeldTagLoads loads;
    auto s = strip("p1", loads.loader());
    ASSERT_EQ(loads.pending.size(), 1u);
    EXPECT_EQ(s->loadKey(), "p1#1#0");
    EXPECT_TRUE(s->pills().empty()) << "the leading view and the add button draw at once";

    s->setPersonId("p2");
    ASSERT_EQ(loads.pending.size(), 2u);
    // The slow first load arrives after the switch: dropped.
    loads.pending[0].deliver({presented("Ann's tag")});
    EXPECT_TRUE(s->shown().empty());
    EXPECT_TRUE(s->pills().empty());
    loads.pending[1].deliver({presented("Hot"), presented("Budget")});
    EXPECT_EQ(pillLabels(*s), (StripLabels{"Hot", "Budget"}));

    // A reload of the same person keeps the pills until its list comes.
    s->reload();
    ASSERT_EQ(loads.pending.size(), 3u);
    EXPECT_EQ(s->loadKey(), "p2#1#1");
    EXPECT_EQ(pillLabels(*s), (StripLabels{"Hot", "Budget"}));
    // Back to p1 and a load that answers after another account signed in: dropped.
    s->setPersonId("p1");
    EXPECT_TRUE(s->pills().empty());
    signInAs("setter");
    loads.pending.back().deliver({presented("Ann's tag")});
    EXPECT_TRUE(s->pills().empty());
    // A new revision loads again, under the account now signed in.
    s->setRevision(2);
    loads.pending.back().deliver({presented("Ann's tag")});
    EXPECT_EQ(pillLabels(*s), StripLabels{"Ann's tag"});
}

TEST_F(TagStripTest, TheProgramsLoaderReadsOffTheMainThread) {
    catalogue({"Hot", "Budget"});
    applied("p1", "Budget", "human", "", 5);
    applied("p1", "Hot", "ai", "asked about the price", 7);
    auto s = strip("p1", TagViewEnv::backgroundLoader(env()));
    QThreadPool::globalInstance()->waitForDone();
    settleStripEvents();
    EXPECT_EQ(pillLabels(*s), (StripLabels{"Budget", "Hot"}));
    EXPECT_EQ(s->pills()[1]->toolTip().toStdString(), "Tavik tagged this \u2014 \u201Casked about the price\u201D");
    EXPECT_EQ(s->pills()[0]->toolTip(), "Budget");
    EXPECT_EQ(RemovableTag::tooltip(s->pills()[0]->tag(), true), "Remove Budget");
    EXPECT_EQ(s->pills()[0]->mainButton()->accessibleName(), "Why Budget?");

    // The host disables the strip for someone who may not reply.
    s->setEnabled(false);
    EXPECT_FALSE(s->addButton()->isEnabled());
    for (RemovableTag* pill : s->pills()) {
        EXPECT_FALSE(pill->mainButton()->isEnabled());
        EXPECT_FALSE(pill->removeButton()->isEnabled());
    }
}

TEST_F(TagStripTest, RemovingReloadsAndAFailureOpensTheExplanationWithOneErrorLine) {
    catalogue({"Hot", "Budget"});
    applied("p1", "Hot", "human", "", 5);
    applied("p1", "Budget", "human", "", 6);
    HeldTagLoads loads;
    auto s = strip("p1", loads.loader());
    loads.pending.back().deliver(PersonTagPresentation::load("p1", env()));
    ASSERT_EQ(pillLabels(*s), (StripLabels{"Hot", "Budget"}));

    s->pills()[0]->removeNow();
    EXPECT_EQ(tagsOf("p1"), StripLabels{"Budget"});
    EXPECT_EQ(loads.pending.size(), 2u) << "reloads after a removal";
    EXPECT_FALSE(s->pills()[0]->detail());

    // Writing is refused: the removal fails and the explanation opens.
    writable_ = false;
    RemovableTag* budget = s->pills()[1];
    budget->removeNow();
    EXPECT_EQ(loads.pending.size(), 3u) << "reloads anyway";
    QPointer<SignalDetailPopover> detail = budget->detail();
    ASSERT_TRUE(detail);
    EXPECT_TRUE(detail->isVisible());
    // Each click once the button is ready again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QTest::mouseClick(detail->removeButton(), Qt::LeftButton);
        settleStripEvents();
    }
    EXPECT_TRUE(detail->removalFailed());
    EXPECT_EQ(detail->texts().count(QString::fromUtf8("Couldn\u2019t save your correction. Please try again.")), 1);
    EXPECT_TRUE(detail->isVisible());
    EXPECT_EQ(tagsOf("p1"), StripLabels{"Budget"});

    // Writing again: the removal closes it.
    writable_ = true;
    QTest::mouseClick(detail->removeButton(), Qt::LeftButton);
    settleStripEvents();
    EXPECT_FALSE(detail);
    EXPECT_TRUE(tagsOf("p1").empty());
}

TEST_F(TagStripTest, ThePickerListsIgnoringDiacriticsButCreatesByCaseOnly) {
    catalogue({"Café", "Cold lead", "Lead"});
    applied("p1", "Lead");
    HeldTagLoads loads;
    auto s = strip("p1", loads.loader());
    TagPicker* picker = s->openPicker();
    ASSERT_TRUE(picker);
    EXPECT_TRUE(s->picking());
    // Before the strip has loaded the person, their own tag is listed too.
    EXPECT_EQ(rowTexts(*picker), (StripLabels{"Café", "Cold lead", "Lead"}));
    EXPECT_FALSE(picker->ruleBlock()) << "no rule block for an empty query";
    loads.pending.back().deliver(PersonTagPresentation::load("p1", env()));
    EXPECT_EQ(rowTexts(*picker), (StripLabels{"Café", "Cold lead"}));

    picker->setQuery("cafe");
    EXPECT_EQ(rowTexts(*picker), (StripLabels{"Create \u201Ccafe\u201D", "Café"}));
    EXPECT_EQ(picker->rows()[0]->glyph(), "plus.circle");
    EXPECT_EQ(picker->rows()[1]->glyph(), "tag");
    ASSERT_TRUE(picker->ruleBlock());

    // The person's own tag is neither listed nor made again.
    picker->setQuery("LEAD");
    EXPECT_EQ(rowTexts(*picker), StripLabels{"Cold lead"});
    EXPECT_FALSE(picker->canCreate());
}

TEST_F(TagStripTest, ReturnAppliesTheFirstMatchUnlessTheTextCanBeCreated) {
    catalogue({"Cold lead", "Lead"});
    HeldTagLoads loads;
    auto s = strip("p1", loads.loader());
    TagPicker* picker = s->openPicker();

    picker->setQuery("lead");
    EXPECT_EQ(rowTexts(*picker), (StripLabels{"Cold lead", "Lead"}));
    QTest::keyClick(picker->queryField(), Qt::Key_Return);
    EXPECT_EQ(tagsOf("p1"), StripLabels{"Cold lead"});
    EXPECT_EQ(learned, StripLabels{"Cold lead@p1"});
    EXPECT_TRUE(picker->query().isEmpty());
    EXPECT_EQ(loads.pending.size(), 2u) << "the strip reloads";
    EXPECT_TRUE(s->picking()) << "the picker stays open";

    clock_.advance(1);
    // "Col" can be created, so Return makes it rather than picking "Cold lead".
    picker->setQuery(" Col ");
    QTest::keyClick(picker->queryField(), Qt::Key_Return);
    EXPECT_EQ(tagsOf("p1"), (StripLabels{"Cold lead", "Col"}));
    EXPECT_EQ(learned, (StripLabels{"Cold lead@p1", "Col@p1"}));

    // Nothing to create or match: nothing happens at all.
    const auto before = loads.pending.size();
    picker->setQuery("lead");
    picker->setMine({{"tag_cold_lead", "Cold lead", {}, {}, {}}, {"tag_lead", "Lead", {}, {}, {}}});
    EXPECT_TRUE(picker->rows().empty());
    QTest::keyClick(picker->queryField(), Qt::Key_Return);
    EXPECT_EQ(loads.pending.size(), before);
    EXPECT_EQ(picker->query(), "lead");
}

TEST_F(TagStripTest, RuleTagsWaitForTheAssistantsTagReader) {
    catalogue({"Budget"});
    HeldTagLoads loads;
    auto s = strip("p1", loads.loader());
    TagPicker* picker = s->openPicker();
    picker->setQuery("Big budget");
    ASSERT_TRUE(picker->ruleBlock());
    EXPECT_FALSE(picker->ruleButton()->isVisibleTo(picker)) << "no rule typed yet";
    picker->ruleField()->setText(" \t ");
    EXPECT_FALSE(picker->ruleButton()->isVisibleTo(picker));
    picker->ruleField()->setText("they confirmed a budget over 5k");
    EXPECT_TRUE(picker->ruleButton()->isVisibleTo(picker));
    EXPECT_EQ(picker->ruleButton()->accessibleName().toStdString(), "Create \u201CBig budget\u201D as a rule");
    EXPECT_FALSE(picker->ruleButton()->isEnabled());
    EXPECT_EQ(picker->ruleButton()->toolTip().toStdString(), TagRules::unavailableReason());
    QTest::keyClick(picker->ruleField(), Qt::Key_Return);
    EXPECT_EQ(picker->query(), "Big budget");
    EXPECT_EQ(picker->ruleField()->text(), "they confirmed a budget over 5k");

    // With a reader: the rule is created, both fields empty, the strip
    // reloads at once and again once the read was asked for.
    std::function<void()> sweepDone;
    TagRules::install({
        .createRule = [](const std::string& label, const std::string& rule) -> std::optional<TagRecord> {
            return TagRecord{TagStore::id(label), label, rule, "rule", std::nullopt};
        },
        .spokenSince = [](double, int) { return std::vector<std::string>{"p1"}; },
        .sweep = [&](const TagRecord&, std::vector<std::string>, std::function<void()> done) { sweepDone = done; },
    });
    picker->setQuery("");
    picker->setQuery("Big budget");
    ASSERT_TRUE(picker->ruleButton()->isEnabled());
    const auto before = loads.pending.size();
    QTest::keyClick(picker->ruleField(), Qt::Key_Return);
    EXPECT_TRUE(picker->query().isEmpty());
    EXPECT_TRUE(picker->ruleField()->text().isEmpty());
    EXPECT_EQ(loads.pending.size(), before + 1);
    ASSERT_TRUE(sweepDone);
    sweepDone();
    EXPECT_EQ(loads.pending.size(), before + 2);
}

TEST_F(TagStripTest, Pictures) {
    catalogue({"Hot", "Price question", "Budget over 5k"});
    applied("p1", "Hot", "ai", "Asked twice about a start date", 5);
    applied("p1", "Price question", "human", "", 6);
    applied("p1", "Budget over 5k", "automation", "Filled in the form", 7);
    HeldTagLoads loads;
    auto s = strip("p1", loads.loader());
    loads.pending.back().deliver(PersonTagPresentation::load("p1", env()));
    for (const double scale : {1.0, 2.0}) saveShot(s.get(), "tag_strip", scale);

    QWidget dark;
    DesignEnvironment::setAppearance(&dark, Appearance::darkAqua);
    dark.setAutoFillBackground(true);
    QPalette pal = dark.palette();
    pal.setColor(QPalette::Window, OS::floor().dark);
    dark.setPalette(pal);
    s->setParent(&dark);
    s->move(10, 10);
    dark.resize(440, 100);
    dark.show();
    s->show();
    saveShot(&dark, "tag_strip_dark");
    s->setParent(nullptr);

    // The picker: an empty catalogue's hint, then matches with the create row and the rule block.
    exec("DELETE FROM person_tags; DELETE FROM tags");
    store_->loadAll();
    TagPicker empty("p2", {}, {}, viewEnv(loads.loader()));
    empty.show();
    EXPECT_TRUE(empty.hint()->isVisible());
    for (const double scale : {1.0, 2.0}) saveShot(&empty, "tag_picker_empty", scale);

    catalogue({"Café", "Cold lead", "Lead"});
    TagPicker matching("p2", {}, {}, viewEnv(loads.loader()));
    matching.show();
    matching.setQuery("lea");
    matching.ruleField()->setText("they confirmed a budget over 5k");
    EXPECT_FALSE(matching.hint()->isVisible());
    for (const double scale : {1.0, 2.0}) saveShot(&matching, "tag_picker_matches", scale);
}

}  // namespace
}  // namespace tavik::test
