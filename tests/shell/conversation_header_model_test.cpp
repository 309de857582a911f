// The conversation header's decisions over a live inbox on a real workspace
// store: which glyphs a role sees for a row, what its menus offer, what a
// choice writes and that only a choice asks the inbox to rebuild.
#include "core/shell/conversation_header_model.h"
#include "core/messaging/follow_up.h"
#include "core/util/notification_center.h"
#include "shell/conversation_header_fixture.h"

#include <tuple>
#include <vector>

namespace tavik::test {
namespace {

class ConversationHeaderModelTest : public ConversationHeaderTest {
protected:
    ConversationHeaderModel header() {
        ConversationHeaderModel::Env env;
        env.db = db.get();
        env.clock = &clock;
        env.role = [this] { return role; };
        env.me = [] { return std::string("tm_mia"); };
        env.handOffAvailable = [this] { return picker; };
        env.zone = "UTC";
        return ConversationHeaderModel(*model, std::move(env));
    }
    static std::vector<std::string> titles(const HeaderMenu& menu) {
        std::vector<std::string> out;
        for (const auto& item : menu.items) out.push_back(item.title + (item.enabled ? "" : " [off]"));
        return out;
    }
    int changeCount() { return std::stoi(text("SELECT count(*) FROM changes").value_or("-1")); }
    std::optional<int> indexOf(const HeaderMenu& menu, const std::string& title) {
        for (std::size_t i = 0; i < menu.items.size(); ++i)
            if (menu.items[i].title == title) return int(i);
        ADD_FAILURE() << "no item " << title;
        return std::nullopt;
    }

    std::string role = "owner";
    bool picker = true;
};

AutomaticFollowUp automatic() {
    AutomaticFollowUp a;
    a.version = 1;
    a.needed = true;
    a.messageId = "mid_9";
    return a;
}

TEST_F(ConversationHeaderModelTest, GlyphsFollowTheRowTheRoleAndTheReplyRight) {
    struct Case {
        const char* name;
        std::string role;
        bool reply;
        bool picker;
        void (*shape)(ThreadRowModel&);
        // name, on, enabled per glyph, in order
        std::vector<std::tuple<std::string, bool, bool>> glyphs;
        std::string privacyTitle;
    };
    const Case cases[] = {
        {"owner, plain row",
         "owner",
         true,
         true,
         [](ThreadRowModel&) {},
         {{"bell", false, true},
          {"arrow.left.arrow.right", false, true},
          {"eye.slash", false, true},
          {"ellipsis", false, true}},
         "Hide lead"},
        {"owner, private with a follow-up time",
         "owner",
         true,
         true,
         [](ThreadRowModel& r) {
             r.isPrivate = true;
             r.followUpAt = kStart + 3600;
         },
         {{"bell.badge.fill", true, true},
          {"arrow.left.arrow.right", false, true},
          {"eye.slash.fill", true, true},
          {"ellipsis", false, true}},
         "Unhide lead"},
        {"no hand-off editor installed: the glyph dims instead of doing nothing",
         "owner",
         true,
         false,
         [](ThreadRowModel&) {},
         {{"bell", false, true},
          {"arrow.left.arrow.right", false, false},
          {"eye.slash", false, true},
          {"ellipsis", false, true}},
         "Hide lead"},
        {"manager not assigned: no privacy glyph, hand-off disabled",
         "manager",
         false,
         true,
         [](ThreadRowModel&) {},
         {{"bell", false, true}, {"arrow.left.arrow.right", false, false}, {"ellipsis", false, true}},
         ""},
        {"setter, only an automatic follow-up",
         "setter",
         true,
         true,
         [](ThreadRowModel& r) { r.automaticFollowUp = automatic(); },
         {{"bell.badge.fill", true, true}, {"arrow.left.arrow.right", false, true}, {"ellipsis", false, true}},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        role = c.role;
        mayReply = c.reply;
        picker = c.picker;
        ThreadRowModel r = row("p_ann");
        c.shape(r);
        const auto glyphs = header().glyphs(r);
        ASSERT_EQ(glyphs.size(), c.glyphs.size());
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
            EXPECT_EQ(std::tie(glyphs[i].name, glyphs[i].on, glyphs[i].enabled),
                      std::tie(std::get<0>(c.glyphs[i]), std::get<1>(c.glyphs[i]), std::get<2>(c.glyphs[i])))
                << "glyph " << i;
        }
        EXPECT_EQ(glyphs.front().title, "Follow up");
        EXPECT_EQ(glyphs.back().help, "Ask Tavik about this lead or archive the conversation.");
        if (!c.privacyTitle.empty()) EXPECT_EQ(glyphs[2].title, c.privacyTitle);
    }
}

TEST_F(ConversationHeaderModelTest, MenusOfferWhatTheRowAndRoleAllow) {
    const std::vector<std::string> presets = {"In 3 hours", "Tomorrow morning", "In 3 days", "Next week"};
    auto with = [&](std::vector<std::string> head) {
        head.insert(head.end(), presets.begin(), presets.end());
        return head;
    };
    ThreadRowModel r = row("p_ann");
    InboxTriage triage;
    triage.version = 1;

    // Only an automatic follow-up: its dismissal first, no clearing.
    r.automaticFollowUp = automatic();
    EXPECT_EQ(titles(header().followUpMenu(r)), with({"Dismiss Tavik\u2019s follow-up"}));
    r.followUpAt = kStart + 60;
    EXPECT_EQ(titles(header().followUpMenu(r)), with({"Dismiss Tavik\u2019s follow-up", "Clear follow-up"}));
    mayReply = false;
    EXPECT_TRUE(header().followUpMenu(r).items.empty());
    mayReply = true;

    struct Case {
        const char* name;
        std::string role;
        bool asks;
        bool isPrivate, archived, triaged;
        std::vector<std::string> items;
    };
    const Case cases[] = {
        {"owner, triaged, nobody to take a prompt",
         "owner",
         false,
         false,
         false,
         true,
         {"Explain inbox sorting", "Ask Tavik about this lead [off]", "Archive conversation"}},
        {"owner, archived", "owner", true, false, true, false, {"Move back to inbox"}},
        {"owner, private", "owner", true, true, false, false, {"Archive conversation"}},
        {"setter, plain", "setter", true, false, false, false, {"Ask Tavik about this lead"}},
        {"setter, private, no triage: no menu", "setter", true, true, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        role = c.role;
        LeadPaneServices services;
        if (c.asks) services.pendingDraft = [](const std::string&) {};
        LeadPaneServices::install(services);
        ThreadRowModel m = row("p_ann");
        m.isPrivate = c.isPrivate;
        m.archived = c.archived;
        if (c.triaged) m.triage = triage;
        EXPECT_EQ(titles(header().moreMenu(m)), c.items);
    }
}

TEST_F(ConversationHeaderModelTest, ChoicesWriteThroughTheirOwnersAndAskForARebuild) {
    ConversationHeaderModel h = header();
    ThreadRowModel r = row("p_ann");
    r.automaticFollowUp = automatic();
    const auto before = model->buildsStarted();

    // Dismissing the menu, or a choice outside it, writes and asks nothing.
    const HeaderMenu menu = h.followUpMenu(r);
    const int changes = changeCount();
    EXPECT_EQ(h.choose(menu, std::nullopt), ConversationHeaderModel::Outcome::nothing);
    EXPECT_EQ(h.choose(menu, int(menu.items.size())), ConversationHeaderModel::Outcome::nothing);
    EXPECT_FALSE(model->busy());
    settle();
    EXPECT_EQ(changeCount(), changes);
    EXPECT_EQ(model->buildsStarted(), before);

    // "Tomorrow morning" at 23:50 is 09:00 of the next day, set by me.
    EXPECT_EQ(h.choose(menu, indexOf(menu, "Tomorrow morning")), ConversationHeaderModel::Outcome::done);
    EXPECT_TRUE(model->busy());  // the rebuild is asked at once
    settle();
    EXPECT_EQ(text("SELECT follow_up_at || '|' || follow_up_by FROM threads WHERE id = 't_p_ann'"),
              "1800090000.0|tm_mia");
    EXPECT_EQ(row("p_ann").followUpAt, 1'800'090'000.0);

    // The menu is built at the click: "In 3 hours" counts from then.
    clock.advance(600);
    const HeaderMenu later = h.followUpMenu(row("p_ann"));
    EXPECT_EQ(later.items[std::size_t(*indexOf(later, "In 3 hours"))].at, kStart + 600 + 10'800);
    h.choose(later, indexOf(later, "Clear follow-up"));
    settle();
    EXPECT_EQ(text("SELECT follow_up_at FROM threads WHERE id = 't_p_ann'"), std::nullopt);

    h.choose(menu, indexOf(menu, "Dismiss Tavik\u2019s follow-up"));
    settle();
    EXPECT_EQ(text("SELECT body FROM summaries WHERE id = 'sum_followup_control_p_ann'"), "{\"messageId\":\"mid_9\"}");

    // Archiving needs the reply right as well as the owner's role.
    mayReply = false;
    const HeaderMenu more = h.moreMenu(row("p_bo"));
    h.choose(more, indexOf(more, "Archive conversation"));
    settle();
    EXPECT_EQ(text("SELECT archived FROM threads WHERE id = 't_p_bo'"), "0");
    mayReply = true;
    h.choose(more, indexOf(more, "Archive conversation"));
    settle();
    EXPECT_EQ(text("SELECT archived FROM threads WHERE id = 't_p_bo'"), "1");
}

TEST_F(ConversationHeaderModelTest, AskHandsTheStoredNameToTheAssistantThenOpensItsRoom) {
    const struct {
        const char* name;
        const char* handle;
        const char* part;
    } prompts[] = {{"Ann Lee", "@@ann@", " (@ann)"}, {"Ann Lee", "ann", " (@ann)"}, {"17841400000000", "", ""}};
    for (const auto& p : prompts) {
        SCOPED_TRACE(p.handle);
        EXPECT_EQ(ConversationHeaderModel::askPrompt(p.name, p.handle),
                  std::string("Help me understand ") + p.name + p.part +
                      ". Use their current conversation, team notes and recorded activity. What needs my attention?");
    }

    std::vector<std::string> heard;
    auto opened = NotificationCenter::defaultCenter().addObserver(ConversationHeaderModel::kAskOpened,
                                                                  [&](const NotificationCenter::UserInfo& info) {
                                                                      EXPECT_TRUE(info.empty());
                                                                      heard.push_back("open");
                                                                  });
    ConversationHeaderModel h = header();
    ThreadRowModel r = row("p_num");
    ASSERT_TRUE(r.unnamed());

    // Nobody to take the prompt: the item is off and choosing it does nothing.
    HeaderMenu menu = h.moreMenu(r);
    EXPECT_EQ(h.choose(menu, indexOf(menu, "Ask Tavik about this lead")), ConversationHeaderModel::Outcome::nothing);
    EXPECT_TRUE(heard.empty());
    EXPECT_FALSE(model->busy());

    LeadPaneServices services;
    services.pendingDraft = [&](const std::string& prompt) { heard.push_back(prompt); };
    LeadPaneServices::install(services);
    menu = h.moreMenu(r);
    h.choose(menu, indexOf(menu, "Ask Tavik about this lead"));
    EXPECT_EQ(heard, (std::vector<std::string>{ConversationHeaderModel::askPrompt("17841400000000", ""), "open"}));
    settle();
}

}  // namespace
}  // namespace tavik::test
