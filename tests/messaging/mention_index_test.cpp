#include "core/messaging/mention_index.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using tavik::MentionCandidate;
using tavik::MentionIndex;

namespace {

std::vector<std::string> mentionNames(const std::vector<MentionCandidate>& list) {
    std::vector<std::string> out;
    for (const auto& c : list) out.push_back(c.name);
    return out;
}

std::string mentionRepeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// The readers as their rooms would install them: the brief's offers in order,
// and every automation, newest first, archived ones included.
class MentionIndexTest : public ::testing::Test {
protected:
    void SetUp() override {
        offers = {{"Coaching Call"}, {""}, {"VIP"}, {"VIP Day"}};
        automations = {
            {"Welcome flow"}, {"Old promo", true}, {"Call reminder"}, {""}, {"Booking nudge"}, {"Lead magnet"},
            {"VIP"}};
        MentionIndex::installOffers([this] { return offers; });
        MentionIndex::installAutomations([this] { return automations; });
    }
    void TearDown() override {
        MentionIndex::installOffers(nullptr);
        MentionIndex::installAutomations(nullptr);
    }

    std::vector<MentionIndex::Entry> offers;
    std::vector<MentionIndex::Entry> automations;
};

TEST_F(MentionIndexTest, CandidatesAreOffersThenLiveAutomationsWithNames) {
    const auto all = MentionIndex::candidates();
    EXPECT_EQ(mentionNames(all), (std::vector<std::string>{"Coaching Call", "VIP", "VIP Day", "Welcome flow", "Call reminder",
                                                    "Booking nudge", "Lead magnet", "VIP"}));
    EXPECT_EQ(all.front().kind, "offer");
    EXPECT_EQ(all.back().kind, "automation");
    EXPECT_EQ(all.back().id(), "automation/VIP");
    for (const auto& c : all) EXPECT_NE(c.name, "Old promo") << "archived automations are never candidates";

    // Read afresh on every call.
    automations.clear();
    EXPECT_EQ(MentionIndex::candidates().size(), 3u);
}

TEST_F(MentionIndexTest, NoReadersInstalledMeansNoCandidates) {
    MentionIndex::installOffers(nullptr);
    MentionIndex::installAutomations(nullptr);
    EXPECT_TRUE(MentionIndex::candidates().empty());
    EXPECT_TRUE(MentionIndex::matches("").empty());
    EXPECT_TRUE(MentionIndex::mentions("ask @VIP").empty());
}

TEST(MentionTokenTest, TheTokenIsTheTextAfterTheLastAtWhileItCanStillBeAName) {
    const std::string emoji = "\U0001F44D\U0001F3FD";  // thumbs up with a skin tone: one character
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"ask about @", ""},
        {"ask @vip", "vip"},
        {"mail a@b.example about @coach", "coach"},
        {"no mention here", std::nullopt},
        {"@vip\nday", std::nullopt},
        {"@two spaces ok", "two spaces ok"},
        {"@three spaces is over", std::nullopt},
        {"@" + mentionRepeat(emoji, 24), mentionRepeat(emoji, 24)},
        {"@" + mentionRepeat(emoji, 25), std::nullopt},
        {"@" + mentionRepeat("a", 25), std::nullopt},
    };
    for (const auto& [input, token] : cases) {
        SCOPED_TRACE(input);
        EXPECT_EQ(MentionIndex::activeToken(input), token);
    }
}

TEST_F(MentionIndexTest, MatchesStartAtAWordOfTheNameInAnyCaseAndStopAtFive) {
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"", {"Coaching Call", "VIP", "VIP Day", "Welcome flow", "Call reminder"}},
        {"call", {"Coaching Call", "Call reminder"}},
        {"CALL r", {"Call reminder"}},
        {"day", {"VIP Day"}},
        {"oach", {}},
        {"all", {}},
        {"vip", {"VIP", "VIP Day", "VIP"}},
    };
    for (const auto& [token, expected] : cases) {
        SCOPED_TRACE(token);
        EXPECT_EQ(mentionNames(MentionIndex::matches(token)), expected);
    }
    automations = {{"Flow one"}, {"Flow two"}, {"Flow three"}, {"Flow four"}, {"Flow five"}, {"Flow six"}};
    EXPECT_EQ(mentionNames(MentionIndex::matches("flow")),
              (std::vector<std::string>{"Flow one", "Flow two", "Flow three", "Flow four", "Flow five"}));
}

TEST_F(MentionIndexTest, MentionsNameEveryCandidateTheQuestionPointsAt) {
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"How did VIP Day do?", {}},
        {"How did @vip day do next to @welcome FLOW?", {"VIP", "VIP Day", "Welcome flow", "VIP"}},
        {"Compare @Coaching Call", {"Coaching Call"}},
        {"Is @old promo still on?", {}},
        {"@", {}},
    };
    for (const auto& [question, expected] : cases) {
        SCOPED_TRACE(question);
        EXPECT_EQ(MentionIndex::mentions(question), expected);
    }
}

}  // namespace
