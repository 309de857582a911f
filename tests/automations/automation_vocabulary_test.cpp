#include "core/automations/automation_vocabulary.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <set>

namespace tavik {
namespace {

Automation ruleOf(std::string kind, AutomationMap trigger) {
    Automation rule;
    rule.id = "auto_00000000-000";
    rule.triggerKind = std::move(kind);
    rule.trigger = std::move(trigger);
    return rule;
}

// Sets the process's time zone for one test and puts the old one back.
class ScopedHostZone {
public:
    explicit ScopedHostZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        ::setenv("TZ", zone, 1);
    }
    ~ScopedHostZone() {
        if (old_)
            ::setenv("TZ", old_->c_str(), 1);
        else
            ::unsetenv("TZ");
    }

private:
    std::optional<std::string> old_;
};

TEST(AutomationVocabulary, StepKindsAreComparedExactlyAndFallBack) {
    struct Case {
        const char* kind;
        const char* name;
        const char* glyph;
        const char* shortText;
    };
    const Case cases[] = {
        {"message", "Send Message", "text.bubble", "Text with buttons or quick replies"},
        {"Message", "Message", "circle", ""},
        {"video", "Send Video", "video", "Upload a video or use a hosted MP4."},
        {"stop", "End Automation", "stop.circle", "End this sequence here without sending another message."},
        {"gallery", "Send Gallery", "rectangle.stack", "Swipeable cards with images, text, and buttons."},
        {"set_field", "Save a Field", "square.and.pencil",
         "Save a value on the lead for later messages and conditions."},
        {"split", "Split Test", "arrow.triangle.branch", "Send each person down one arm"},
        {"condition", "Condition", "line.3.horizontal.decrease", "The first rule that matches wins"},
        {"", "", "circle", ""},
        {"stage", "stage", "circle", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(AutomationStepKind::name(c.kind), c.name);
        EXPECT_EQ(AutomationStepKind::glyph(c.kind), c.glyph);
        EXPECT_EQ(AutomationStepKind::shortText(c.kind), c.shortText);
    }
    std::set<std::string_view> kinds;
    for (const auto& row : AutomationStepKind::table()) kinds.insert(row.kind);
    EXPECT_EQ(kinds.size(), 18u);
    EXPECT_EQ(AutomationStepKind::table().front().kind, "message");
    EXPECT_EQ(AutomationStepKind::table().back().kind, "split");
}

TEST(AutomationVocabulary, TriggerTitlesAndSentences) {
    struct Case {
        const char* kind;
        AutomationMap trigger;
        const char* title;
        const char* label;
    };
    const Case cases[] = {
        {"dm_keyword", {{"words", "price, cost"}}, "Instagram DM", "A DM says \u201Cprice, cost\u201D"},
        {"dm_keyword", {}, "Instagram DM", "A DM arrives"},
        {"dm_keyword", {{"words", "  "}}, "Instagram DM", "A DM says \u201C  \u201D"},
        {"first_dm", {}, "New Lead", "Someone messages you for the first time"},
        {"story_reply", {}, "Story Reply", "Someone replies to your story"},
        {"story_reply", {{"words", "yes"}}, "Story Reply", "A story reply says \u201Cyes\u201D"},
        {"comment", {}, "Instagram Comment", "Someone comments"},
        {"comment", {{"words", "guide"}}, "Instagram Comment", "A comment says \u201Cguide\u201D"},
        {"story_mention", {}, "Story Mention", "Someone mentions you in their story"},
        {"entry", {}, "Instagram Entry", "Someone selects your conversation starter or menu item"},
        {"fallback", {}, "Default Reply", "A DM no other rule took (once a day per person)"},
        {"broadcast", {}, "Broadcast", "Sent by hand to everyone who wrote lately"},
        {"broadcast", {{"tag", "vip"}}, "Broadcast", "Sent by hand to tagged \u201Cvip\u201D"},
        {"broadcast",
         {{"tag", "vip"}, {"stage", "qualified"}},
         "Broadcast",
         "Sent by hand to tagged \u201Cvip\u201D, in qualified"},
        {"schedule",
         {{"days", "5,1"}, {"time", "10:30"}, {"stage", "qualified"}, {"tz", "Europe/Berlin"}},
         "On a Schedule",
         "Mon, Fri at 10:30 to in qualified"},
        {"lead_event", {{"event", "no_reply"}}, "No reply for 24h", "No reply for 24h"},
        {"lead_event", {{"event", "no_reply"}, {"hours", "48"}}, "No reply for 48h", "No reply for 48h"},
        {"lead_event", {{"event", "tag_added"}}, "Tagged \u201C\u2026\u201D", "Tagged \u201C\u2026\u201D"},
        {"lead_event", {{"event", "stage_changed"}, {"value", ""}}, "Stage becomes ", "Stage becomes "},
        {"lead_event", {{"event", "stage_changed"}, {"value", "won"}}, "Stage becomes won", "Stage becomes won"},
        {"lead_event", {{"event", "payment"}}, "A payment lands", "A payment lands"},
        {"lead_event", {{"event", ""}}, "Something happens", "Something happens"},
        {"lead_event", {}, "Something happens", "Something happens"},
        {"webinar", {{"event", "call_booked"}}, "A call is booked", "A call is booked"},
        {"DM_KEYWORD", {{"event", "link_clicked"}}, "A link is opened", "A link is opened"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.label);
        const Automation rule = ruleOf(c.kind, c.trigger);
        EXPECT_EQ(rule.triggerTitle(), c.title);
        EXPECT_EQ(rule.triggerLabel(), c.label);
    }
}

TEST(AutomationVocabulary, ScheduleDays) {
    struct Case {
        const char* days;  // nullptr: no days setting
        const char* time;
        const char* words;
    };
    const Case cases[] = {
        {"1,2,3,4,5,6,7", nullptr, "Every day at 09:00"},
        {"", nullptr, "Every day at 09:00"},
        {nullptr, nullptr, "Every day at 09:00"},
        {"7,0,9,x,3", nullptr, "Wed, Sun at 09:00"},
        {"1,1,1,1,1,1,1", nullptr, "Every day at 09:00"},
        {"1,1", "18:15", "Mon, Mon at 18:15"},
        {" 6 ,\t2,,+4", nullptr, "Tue, Thu, Sat at 09:00"},
        {"2.5,-1,99999999999999999999", nullptr, "Every day at 09:00"},
        {"3\n", nullptr, "Every day at 09:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        AutomationMap trigger;
        if (c.days) trigger["days"] = c.days;
        if (c.time) trigger["time"] = c.time;
        EXPECT_EQ(Automation::scheduleWords(trigger), c.words);
    }
}

TEST(AutomationVocabulary, TypedSettings) {
    struct OnceCase {
        const char* value;
        bool once;
    };
    for (const auto& c : {OnceCase{"1", true}, OnceCase{"true", false}, OnceCase{" 1", false}, OnceCase{"01", false},
                          OnceCase{"", false}}) {
        EXPECT_EQ(ruleOf("first_dm", {{"once", c.value}}).once(), c.once) << c.value;
    }
    EXPECT_FALSE(ruleOf("first_dm", {}).once());

    struct CooldownCase {
        const char* value;
        std::int64_t hours;
    };
    for (const auto& c : {CooldownCase{"+12", 12}, CooldownCase{"2.5", 0}, CooldownCase{"-3", -3},
                          CooldownCase{"48", 48}, CooldownCase{" 5", 0}, CooldownCase{"", 0}, CooldownCase{"+", 0},
                          CooldownCase{"+-1", 0}, CooldownCase{"99999999999999999999", 0}}) {
        EXPECT_EQ(ruleOf("first_dm", {{"cooldownHours", c.value}}).cooldownHours(), c.hours) << c.value;
    }
    EXPECT_EQ(ruleOf("first_dm", {}).cooldownHours(), 0);

    EXPECT_EQ(ruleOf("first_dm", {{"goalKind", "booking"}, {"goalValue", ""}}).goal(),
              (AutomationMap{{"kind", "booking"}}));
    EXPECT_EQ(ruleOf("first_dm", {{"goalKind", "payment"}, {"goalValue", "500"}}).goal(),
              (AutomationMap{{"kind", "payment"}, {"value", "500"}}));
    EXPECT_TRUE(ruleOf("first_dm", {{"goalKind", ""}, {"goalValue", "500"}}).goal().empty());
    EXPECT_TRUE(ruleOf("first_dm", {}).goal().empty());
}

TEST(AutomationVocabulary, MatchModesAndNotifyChannels) {
    EXPECT_EQ(AutomationMatch::name("contains"), "contains the word");
    EXPECT_EQ(AutomationMatch::name("starts"), "starts with the word");
    EXPECT_EQ(AutomationMatch::name(""), "is exactly the word");
    EXPECT_EQ(AutomationMatch::name("Contains"), "is exactly the word");
    EXPECT_EQ(AutomationMatch::modes()[0].key, "exact");

    struct Case {
        const char* stored;
        const char* key;
        int index;
    };
    const Case cases[] = {{" Alert\t", "alert", 1},  {"sms", "both", 2},     {"", "both", 2},
                          {"CHANNEL", "channel", 0}, {"alert\n", "both", 2}, {"both", "both", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(AutomationNotifyVia::key(c.stored), c.key);
        EXPECT_EQ(AutomationNotifyVia::index(c.stored), c.index);
    }
    EXPECT_EQ(AutomationNotifyVia::channels()[1].symbol, "bell.badge");
}

TEST(AutomationVocabulary, TriggerMenuEntries) {
    const auto entries = AutomationTriggerMenu::entries("America/Chicago");
    ASSERT_EQ(entries.size(), 15u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(entries[i].title, AutomationTrigger::events()[i].title);
        EXPECT_EQ(entries[i].symbol, "bolt");
        EXPECT_EQ(entries[i].kind, "lead_event");
        EXPECT_EQ(entries[i].defaults, (AutomationMap{{"event", std::string(AutomationTrigger::events()[i].key)}}));
    }
    EXPECT_EQ(entries[0].title, "Stage changes");
    EXPECT_EQ(entries[5].defaults.at("event"), "no_reply");
    struct Row {
        const char* title;
        const char* symbol;
        const char* kind;
        AutomationMap defaults;
    };
    const AutomationMap audience{{"tag", ""}, {"stage", ""}, {"hours", "24"}};
    const Row rest[] = {
        {"A DM contains a word", "text.bubble", "dm_keyword", {{"words", ""}}},
        {"Someone messages you for the first time", "hand.wave", "first_dm", {}},
        {"Someone replies to your story", "circle.dashed.inset.filled", "story_reply", {{"words", ""}}},
        {"A comment contains a word", "bubble.left.and.text.bubble.right", "comment", {{"words", ""}}},
        {"Nothing else matched \u2014 the default reply", "arrow.uturn.left", "fallback", {}},
        {"Sent by hand to an audience \u2014 a broadcast", "megaphone", "broadcast", audience},
        {"On a schedule \u2014 a time of day, to an audience",
         "clock",
         "schedule",
         {{"time", "09:00"}, {"tz", "America/Chicago"}, {"days", ""}, {"tag", ""}, {"stage", ""}, {"hours", "24"}}},
        {"Someone mentions you in a story", "at", "story_mention", {}},
        {"Instagram conversation starter or menu", "bubble.left.and.text.bubble.right", "entry", {}},
    };
    for (std::size_t i = 0; i < std::size(rest); ++i) {
        SCOPED_TRACE(rest[i].title);
        const auto& entry = entries[6 + i];
        EXPECT_EQ(entry.title, rest[i].title);
        EXPECT_EQ(entry.symbol, rest[i].symbol);
        EXPECT_EQ(entry.kind, rest[i].kind);
        EXPECT_EQ(entry.defaults, rest[i].defaults);
    }
}

TEST(AutomationVocabulary, ScheduleEntryRunsInTheComputersZone) {
    {
        const ScopedHostZone zone("America/Argentina/Ushuaia");
        EXPECT_EQ(AutomationTriggerMenu::hostTimeZone(), "America/Argentina/Ushuaia");
        EXPECT_EQ(AutomationTriggerMenu::entries()[12].defaults.at("tz"), "America/Argentina/Ushuaia");
    }
    const ScopedHostZone zone("Pacific/Chatham");
    EXPECT_EQ(AutomationTriggerMenu::entries()[12].defaults.at("tz"), "Pacific/Chatham");
    EXPECT_EQ(AutomationTriggerMenu::entries()[12].defaults.at("time"), "09:00");
}

}  // namespace
}  // namespace tavik
