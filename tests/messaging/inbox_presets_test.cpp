// Built-in and saved inbox views: the stored JSON form, the per-account and
// per-member key, saving and removing with their notice, the one-time copy of
// the older list, a damaged stored view kept as it was, and no writes before
// the roster has loaded. Real preference files in a temporary home, a real
// roster over a real database, the saved session in an in-memory keyring.
#include "core/messaging/inbox_presets.h"

#include "core/account/saved_session.h"
#include "core/gateway/account_credential.h"
#include "core/health/health_log.h"
#include "core/platform/keychain_fake.h"
#include "core/platform/preferences.h"
#include "core/store/secrets.h"
#include "core/store/statement.h"
#include "core/store/tavik_db.h"
#include "core/team/actor.h"
#include "core/team/team_store.h"
#include "core/util/base64.h"
#include "core/util/clock.h"
#include "core/util/main_thread.h"
#include "core/util/notification_center.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <memory>
#include <regex>
#include <sstream>

namespace tavik::test {
namespace {

using nlohmann::ordered_json;

class InboxPresetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Keychain::use(&keychain_);
        AccountCredential::installSource(nullptr);
        Actor::resetForTesting();
        db_ = std::make_unique<TavikDB>(home_.path() / "db");
        db_->setWriteEnabled([] { return true; });
        ASSERT_TRUE(db_->open());
        roster_ = std::make_unique<TeamStore>(*db_, clock_);
        changed_ =
            NotificationCenter::defaultCenter().addObserver(InboxPresets::kChanged, [this](const auto&) { ++posts_; });
    }
    void TearDown() override {
        changed_ = {};
        roster_.reset();
        MainThread::drain();
        db_.reset();
        AccountCredential::installSource(nullptr);
        Actor::resetForTesting();
        Keychain::use(nullptr);
    }

    void signIn(const std::string& email, std::optional<std::string> team, std::optional<std::string> role,
                std::optional<std::string> seat = std::nullopt) {
        AccountCredential c;
        c.token = "tok-1";
        c.email = email;
        c.team = std::move(team);
        c.role = std::move(role);
        c.seat = std::move(seat);
        AccountCredential::installSource([c] { return std::optional<AccountCredential>(c); });
    }
    void saveSession(const std::string& account) {
        SavedSession session;
        session.id = "s-1";
        session.account = account;
        session.email = "coach@example.com";
        ASSERT_TRUE(Secrets::write(session.encode(), SavedSession::kSessionItem));
    }
    void addOwnerRow(const std::string& id) {
        ASSERT_TRUE(db_->writeLocal([&](sqlite3* h) {
            Statement st(
                h, "INSERT INTO team(id, name, email, role, active, updated_at) VALUES(?, 'Boss', ?, 'owner', 1, 1)");
            st.bind(1, id).bind(2, "boss@example.com");
            return st.run();
        }));
    }
    static std::string keyFor(const std::string& workspace, const std::string& account, const std::string& member) {
        return "tavik.inbox.presets.v2." + base64Encode(workspace + "|" + account + "|" + member);
    }
    std::optional<std::string> storedText(const std::string& key) {
        auto v = prefs_.value(key);
        if (!v || !v->is_string()) return std::nullopt;
        return v->get<std::string>();
    }
    std::string fileBytes() {
        std::ifstream in(prefs_.file(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::optional<InboxPreset> saveNamed(const std::string& name, InboxFilter filter = {},
                                         const std::string& query = "") {
        return presets_.save(name, filter, InboxGrouping::stage, OSSegment::sales, InboxPriorityQueue::reply, query);
    }
    static std::vector<std::string> names(const std::vector<InboxPreset>& views) {
        std::vector<std::string> out;
        for (const auto& v : views) out.push_back(v.name);
        return out;
    }

    TempHome home_;
    FakeKeychain keychain_;
    ManualClock clock_{1'773'135'000};
    std::unique_ptr<TavikDB> db_;
    std::unique_ptr<TeamStore> roster_;
    Preferences prefs_{"com.tavik.presets-test"};
    InboxPresets presets_{prefs_};
    Subscription changed_;
    int posts_ = 0;
};

TEST(InboxPresetJsonTest, TheJsonFormIsByteForByteStable) {
    InboxPreset full;
    full.id = "pre_0E3F9C1A-6B2D-4C55-9A4B-3C1D2E5F6A7B";
    full.name = "Hot \"leads\"";
    full.glyph = "bookmark";
    full.filter.stages = {"qualified", "call_booked"};
    full.filter.assignee = "m-3";
    full.filter.quietDays = 3;
    full.grouping = InboxGrouping::priority;
    full.segmentRaw = "Sales conversations";
    full.priorityQueue = InboxPriorityQueue::reply;
    full.query = "";
    full.assigneeIsMe = false;
    const std::string text = full.toJson().dump();
    EXPECT_EQ(text,
              R"({"id":"pre_0E3F9C1A-6B2D-4C55-9A4B-3C1D2E5F6A7B","name":"Hot \"leads\"","glyph":"bookmark",)"
              R"("filter":{"stages":["call_booked","qualified"],"assignee":"m-3","tagIds":[],"openWindowOnly":false,)"
              R"("unreadOnly":false,"quietDays":3,"coolingOnly":false,"needsALookOnly":false},"grouping":"Priority",)"
              R"("builtIn":false,"segmentRaw":"Sales conversations","priorityQueue":"due","query":"",)"
              R"("assigneeIsMe":false})");
    EXPECT_EQ(InboxPreset::fromJson(ordered_json::parse(text)), full);

    for (auto g : InboxGroupings::kAll) {
        InboxPreset v = full;
        v.grouping = g;
        EXPECT_EQ(v.toJson()["grouping"], std::string(InboxGroupings::id(g)));
        EXPECT_EQ(InboxPreset::fromJson(v.toJson()), v);
    }

    // The four optional keys may be missing; a required one may not.
    InboxPreset bare = full;
    bare.segmentRaw.reset();
    bare.priorityQueue.reset();
    bare.query.reset();
    bare.assigneeIsMe.reset();
    auto bareJson = full.toJson();
    for (const char* key : {"segmentRaw", "priorityQueue", "query", "assigneeIsMe"}) bareJson.erase(key);
    EXPECT_EQ(bare.toJson(), bareJson);
    EXPECT_EQ(InboxPreset::fromJson(bareJson), bare);
    for (const char* key : {"id", "name", "glyph", "filter", "grouping", "builtIn"}) {
        auto missing = full.toJson();
        missing.erase(key);
        EXPECT_FALSE(InboxPreset::fromJson(missing)) << key;
    }
    const std::vector<std::pair<const char*, ordered_json>> wrong = {
        {"grouping", "recent"},  {"priorityQueue", "reply"}, {"builtIn", 1},     {"query", 5},
        {"assigneeIsMe", "yes"}, {"segmentRaw", false},      {"filter", "none"},
    };
    for (const auto& [key, value] : wrong) {
        auto bad = full.toJson();
        bad[key] = value;
        EXPECT_FALSE(InboxPreset::fromJson(bad)) << key;
    }
}

TEST_F(InboxPresetsTest, TheKeyFollowsTheSessionTheTeamAndTheMember) {
    roster_->load();
    ASSERT_TRUE(saveNamed("Nobody"));
    EXPECT_TRUE(storedText(keyFor("local", "local", "team_owner")));

    saveSession("acct-9");
    signIn("coach@example.com", std::nullopt, std::nullopt);
    addOwnerRow("own-1");
    roster_->load();
    ASSERT_EQ(Actor::me(), "own-1");
    ASSERT_TRUE(saveNamed("Solo"));
    EXPECT_TRUE(storedText(keyFor("acct-9", "acct-9", "own-1")));
    EXPECT_EQ(names(presets_.saved()), std::vector<std::string>{"Solo"});

    signIn("mia@example.com", "Team-7", "setter", "m-3");
    roster_->load();
    ASSERT_TRUE(saveNamed("Team"));
    EXPECT_TRUE(storedText(keyFor("Team-7", "acct-9", "m-3")));
    EXPECT_EQ(names(presets_.saved()), std::vector<std::string>{"Team"});

    // Signing out again shows the first list, untouched.
    Secrets::remove(SavedSession::kSessionItem);
    AccountCredential::installSource(nullptr);
    Actor::setMe("team_owner");
    EXPECT_EQ(names(presets_.saved()), std::vector<std::string>{"Nobody"});
}

TEST_F(InboxPresetsTest, SavingTrimsStoresEveryKeyAndPosts) {
    roster_->load();
    const auto key = keyFor("local", "local", "team_owner");
    const auto view = saveNamed("  Qualified \n", {}, "  price \n");
    ASSERT_TRUE(view);
    EXPECT_EQ(posts_, 1);
    EXPECT_TRUE(std::regex_match(view->id, std::regex("pre_[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-"
                                                      "[0-9A-F]{12}")))
        << view->id;
    EXPECT_EQ(*storedText(key),
              R"([{"id":")" + view->id +
                  R"(","name":"Qualified","glyph":"bookmark","filter":{"stages":[],"tagIds":[],)"
                  R"("openWindowOnly":false,"unreadOnly":false,"coolingOnly":false,"needsALookOnly":false},)"
                  R"("grouping":"Stage","builtIn":false,"segmentRaw":"Sales conversations","priorityQueue":"due",)"
                  R"("query":"price","assigneeIsMe":false}])");
    EXPECT_EQ(presets_.saved(), std::vector<InboxPreset>{*view});

    const auto empty = saveNamed("Empty search");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->query, "");
    EXPECT_EQ(ordered_json::parse(*storedText(key))[1]["query"], "");

    // The assignee is "me" only when it is the current member.
    InboxFilter mine;
    mine.assignee = Actor::me();
    EXPECT_EQ(saveNamed("Mine", mine)->assigneeIsMe, true);
    InboxFilter theirs;
    theirs.assignee = "m-9";
    EXPECT_EQ(saveNamed("Theirs", theirs)->assigneeIsMe, false);
    EXPECT_EQ(posts_, 4);
}

TEST_F(InboxPresetsTest, NamesAreCountedAsPeopleSeeThem) {
    roster_->load();
    std::string thumbs;
    for (int i = 0; i < 48; ++i) thumbs += "\U0001F44D\U0001F3FD";  // a thumb with a skin tone: one character
    ASSERT_TRUE(saveNamed(std::string(48, 'a')));
    ASSERT_TRUE(saveNamed(thumbs));
    const int postsBefore = posts_;
    const auto before = fileBytes();
    // Bytes that are not UTF-8 have no JSON form.
    for (const auto& refused :
         {std::string(49, 'b'), thumbs + "\U0001F44D", std::string(" \t\n "), std::string(), std::string("Bad \xFF")}) {
        EXPECT_FALSE(saveNamed(refused));
        EXPECT_EQ(fileBytes(), before);
    }
    EXPECT_EQ(posts_, postsBefore);
    EXPECT_EQ(presets_.saved().size(), 2u);
}

TEST_F(InboxPresetsTest, ACaseVariantReplacesAndMovesToTheEnd) {
    roster_->load();
    const auto first = saveNamed("Hot leads");
    ASSERT_TRUE(saveNamed("Other"));
    ASSERT_TRUE(saveNamed("Needs reply"));  // a built-in's name is free for a saved view
    const auto again = saveNamed("hot LEADS");
    ASSERT_TRUE(first && again);
    EXPECT_NE(again->id, first->id);
    EXPECT_EQ(names(presets_.saved()), (std::vector<std::string>{"Other", "Needs reply", "hot LEADS"}));
    EXPECT_EQ(presets_.saved().back().id, again->id);
}

TEST_F(InboxPresetsTest, RemovingRewritesAndPostsEvenForAnUnknownId) {
    roster_->load();
    const auto a = saveNamed("A");
    const auto b = saveNamed("B");
    const auto key = keyFor("local", "local", "team_owner");
    const auto before = storedText(key);
    presets_.remove("pre_UNKNOWN");
    EXPECT_EQ(posts_, 3);
    EXPECT_EQ(storedText(key), before);
    presets_.remove(a->id);
    EXPECT_EQ(posts_, 4);
    EXPECT_EQ(presets_.saved(), std::vector<InboxPreset>{*b});
}

TEST_F(InboxPresetsTest, BuiltInViewsFollowTheRole) {
    struct RoleCase {
        const char* name;
        std::optional<std::string> team, role;
        std::size_t count;
    };
    const std::vector<RoleCase> cases = {
        {"owner", std::nullopt, std::nullopt, 7},
        {"manager", "T1", "manager", 7},
        {"setter", "T1", "setter", 6},
        {"closer", "T1", "closer", 6},
        {"both", "T1", "both", 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.team) {
            signIn("x@example.com", c.team, c.role);
        } else {
            AccountCredential::installSource(nullptr);
        }
        const auto views = InboxPresets::builtIn();
        ASSERT_EQ(views.size(), c.count);
        std::vector<std::string> ids;
        for (const auto& v : views) {
            ids.push_back(v.id);
            EXPECT_TRUE(v.builtIn);
            EXPECT_FALSE(v.query);
        }
        std::vector<std::string> expected = {"needs-reply", "follow-ups", "my-unread",
                                             "needs-look",  "cooling",    "quiet-3"};
        if (c.count == 7) expected.insert(expected.begin() + 3, "unassigned");
        EXPECT_EQ(ids, expected);
    }

    Actor::setMe("m-3");
    const auto views = InboxPresets::builtIn();
    const auto& myUnread = views[2];
    EXPECT_EQ(myUnread.filter.assignee, "m-3");
    EXPECT_TRUE(myUnread.filter.unreadOnly);
    EXPECT_EQ(myUnread.assigneeIsMe, true);
    EXPECT_EQ(myUnread.segmentRaw, "All");
    EXPECT_EQ(views[0].priorityQueue, InboxPriorityQueue::reply);
    EXPECT_EQ(views[0].toJson()["priorityQueue"], "due");
    EXPECT_EQ(views[5].filter.quietDays, 3);
    Actor::setMe("m-4");
    EXPECT_EQ(myUnread.filter.assignee, "m-3") << "a built list keeps the member it was built for";
    EXPECT_EQ(InboxPresets::builtIn()[2].filter.assignee, "m-4");

    roster_->load();
    ASSERT_TRUE(saveNamed("Mine"));
    const auto all = presets_.all();
    ASSERT_EQ(all.size(), InboxPresets::builtIn().size() + 1);
    EXPECT_EQ(all.back().name, "Mine");
}

TEST_F(InboxPresetsTest, TheOlderListIsCopiedOnceIntoTheFirstOwnersKey) {
    const std::string older =
        R"([ {"id":"old-1","name":"Old","glyph":"bookmark","filter":{"stages":[],"tagIds":[],"openWindowOnly":true,)"
        R"("unreadOnly":false,"coolingOnly":false,"needsALookOnly":false},"grouping":"Recent","builtIn":false} ])";
    ASSERT_TRUE(prefs_.set(InboxPresets::kOlderKey, older));

    // Not before the roster is known, and never for a manager.
    EXPECT_TRUE(presets_.saved().empty());
    roster_->load();
    signIn("mia@example.com", "T1", "manager", "m-1");
    roster_->load();
    EXPECT_TRUE(presets_.saved().empty());
    EXPECT_FALSE(prefs_.value(InboxPresets::kMigratedKey));

    saveSession("acct-1");
    AccountCredential::installSource(nullptr);
    roster_->load();
    const auto ownerKey = keyFor("acct-1", "acct-1", "team_owner");
    EXPECT_EQ(names(presets_.saved()), std::vector<std::string>{"Old"});
    EXPECT_EQ(storedText(ownerKey), older) << "copied unchanged";
    EXPECT_EQ(prefs_.string(InboxPresets::kMigratedKey), ownerKey);
    EXPECT_EQ(posts_, 0);

    // Another owner's empty key never receives it.
    saveSession("acct-2");
    EXPECT_TRUE(presets_.saved().empty());
    EXPECT_FALSE(storedText(keyFor("acct-2", "acct-2", "team_owner")));
    EXPECT_EQ(storedText(InboxPresets::kOlderKey), older);
}

TEST_F(InboxPresetsTest, ADamagedStoredViewIsKeptAsItWasThroughWrites) {
    roster_->load();
    saveSession("acct-damaged");
    const auto key = keyFor("acct-damaged", "acct-damaged", "team_owner");
    const std::string good =
        R"({"id":"g-1","name":"Good","glyph":"bookmark","filter":{"stages":[],"tagIds":[],"openWindowOnly":false,)"
        R"("unreadOnly":false,"coolingOnly":false,"needsALookOnly":false},"grouping":"Recent","builtIn":false})";
    const std::string damaged = R"({ "id" : "d-1",  "name":"Broken, [sort of]",
        "glyph":"bookmark" , "grouping":"Recent"})";
    ASSERT_TRUE(prefs_.set(key, "[\n  " + damaged + " ,\n " + good + "\n]"));
    const auto notesBefore = HealthLog::shared().entries().size();

    EXPECT_EQ(names(presets_.saved()), std::vector<std::string>{"Good"});
    EXPECT_EQ(names(presets_.saved()), std::vector<std::string>{"Good"});
    const auto notes = HealthLog::shared().entries();
    ASSERT_EQ(notes.size(), notesBefore + 1) << "noted once";
    EXPECT_EQ(notes.back().subsystem, "inbox");

    const auto added = saveNamed("New");
    ASSERT_TRUE(added);
    const auto text = *storedText(key);
    EXPECT_EQ(text, "[" + damaged + "," + good + "," + added->toJson().dump() + "]");
    presets_.remove("g-1");
    EXPECT_EQ(*storedText(key), "[" + damaged + "," + added->toJson().dump() + "]");
    EXPECT_EQ(names(presets_.saved()), std::vector<std::string>{"New"});

    // A value that is no list at all reads as none; the next save replaces it.
    ASSERT_TRUE(prefs_.set(key, "[{not json"));
    EXPECT_TRUE(presets_.saved().empty());
    const auto only = saveNamed("Only");
    EXPECT_EQ(*storedText(key), "[" + only->toJson().dump() + "]");
}

TEST_F(InboxPresetsTest, NothingIsWrittenBeforeTheRosterHasLoaded) {
    EXPECT_FALSE(Actor::rosterLoaded());
    const auto before = fileBytes();
    EXPECT_FALSE(saveNamed("Early"));
    presets_.remove("anything");
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(posts_, 0);

    signIn("mia@example.com", "T1", "setter", "m-5");
    roster_->load();
    EXPECT_TRUE(Actor::rosterLoaded());
    EXPECT_EQ(Actor::me(), "m-5");
    ASSERT_TRUE(saveNamed("Late"));
    EXPECT_TRUE(storedText(keyFor("T1", "local", "m-5")));
    EXPECT_EQ(posts_, 1);
}

}  // namespace
}  // namespace tavik::test
