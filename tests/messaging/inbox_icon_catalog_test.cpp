// The icon names of stages, lead sources, tags and timeline events.
#include "core/messaging/inbox_icon_catalog.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tavik::test {
namespace {

using MaybeIcon = std::optional<std::string>;

TEST(InboxIconCatalog, StagesMatchTheirKeysExactly) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"new_conversation", "src-direct-message"},
        {"new_lead", "stage-new-lead"},
        {"in_contact", "stage-in-contact"},
        {"qualified", "stage-qualified"},
        {"call_booked", "stage-call-booked"},
        {"deposit", "stage-deposit"},
        {"won", "stage-won"},
        {"no_show", "stage-no-show"},
        {"unqualified", "stage-unqualified"},
        {"lost", "stage-lost"},
        {"ghosted", "stage-ghosted"},
        {"spam", "spam"},
        {"automation", "src-automation"},
        // A label is not a key; neither is a padded key or nothing.
        {"Qualified", "question"},
        {" won", "question"},
        {"", "question"},
        {"ghost", "question"},
    };
    for (const auto& [key, icon] : cases) EXPECT_EQ(InboxIconCatalog::stageAsset(key), icon) << key;
}

TEST(InboxIconCatalog, SourcesIgnoreLetterCaseButNotSpaces) {
    const std::vector<std::pair<std::string, MaybeIcon>> cases = {
        {"dm", "src-direct-message"},
        {"DM", "src-direct-message"},
        {"direct", "src-direct-message"},
        {"Direct_Message", "src-direct-message"},
        {"instagram_dm", "src-direct-message"},
        {"story_reply", "src-story-reply"},
        {"Story", "src-story-reply"},
        {"storyreply", "src-story-reply"},
        {"comment", "src-comment"},
        {"comment_dm", "src-comment"},
        {"POST_COMMENT", "src-comment"},
        {"automation", "src-automation"},
        {" dm", std::nullopt},
        {"dm ", std::nullopt},
        {"", std::nullopt},
        {"story reply", std::nullopt},
    };
    for (const auto& [source, icon] : cases) EXPECT_EQ(InboxIconCatalog::sourceAsset(source), icon) << source;
}

TEST(InboxIconCatalog, TagSlugs) {
    const std::vector<std::pair<std::string, MaybeIcon>> cases = {
        {"", std::nullopt},
        {" \t\n ", std::nullopt},
        {"?!…", ""},
        {"Hot lead", "hot-lead"},
        {"  Hot lead \n", "hot-lead"},
        {"Price / Terms", "price-terms"},
        {"Price - Terms", "price-terms"},
        {"Price/Terms", "price-terms"},
        {"Asked_for price", "askedfor-price"},
        {"Follow up -", "follow-up"},
        {"Follow up---", "follow-up"},
        {"- leading", "leading"},
        {"VIP!", "vip"},
        {"Call 2", "call-2"},
        {"Café Crème", "café-crème"},
        // "e" followed by a combining acute accent: one character, kept whole.
        {"Cafe\u0301", "cafe\u0301"},
        {"Ёлка Зима", "ёлка-зима"},
        {"日本 語", "日本-語"},
        {"Ⅻ ½", "ⅻ-½"},
        // An emoji with a skin-tone modifier is one character and is skipped
        // without leaving a dash behind.
        {"👍🏽 Great", "great"},
        {"Great 👍🏽", "great"},
        {"Great👍🏽call", "greatcall"},
        {"a  b", "a-b"},
        {"a\tb", "ab"},
    };
    for (const auto& [label, slug] : cases) EXPECT_EQ(InboxIconCatalog::tagAsset(label), slug) << label;
}

TEST(InboxIconCatalog, TimelineEvents) {
    struct EventCase {
        std::string kind, title;
        MaybeIcon icon;
    };
    const std::vector<EventCase> cases = {
        {"stage", "qualified", "stage-qualified"},
        {"stage", "Call booked", "stage-call-booked"},
        {"stage", "New conversation", "src-direct-message"},
        {"stage", "New convo", "src-direct-message"},
        {"stage", "Ghost", "stage-ghosted"},
        {"stage", "Somewhere else", "question"},
        {"entered", "", "stage-new-lead"},
        {"message", "anything", "src-direct-message"},
        {"comment", "", "src-comment"},
        {"automation", "", "src-automation"},
        {"source", "Automated message received", "src-automation"},
        {"source", "automated message received", "src-direct-message"},
        {"source", "", "src-direct-message"},
        {"assign", "", "stage-team"},
        {"call_booked", "", "stage-call-booked"},
        {"no_show", "", "stage-no-show"},
        {"payment", "", "stage-deposit"},
        {"tag", "Tagged Hot lead", "hot-lead"},
        {"tag", "tagged Hot lead", "tagged-hot-lead"},
        {"ai", "Price / Terms", "price-terms"},
        {"ai", "Tagged ", std::nullopt},
        {"tag", "Tagged !!", ""},
        {"note", "", "ev-note"},
        {"call_completed", "", "ev-call-completed"},
        {"video_sent", "", "ev-video-sent"},
        {"link_sent", "", "ev-link-sent"},
        {"link_click", "", "ev-link-click"},
        {"Tag", "Tagged Hot lead", std::nullopt},
        {"Note", "", std::nullopt},
        {"", "", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InboxIconCatalog::eventAsset(c.kind, c.title), c.icon) << c.kind << " / " << c.title;
    }
}

}  // namespace
}  // namespace tavik::test
