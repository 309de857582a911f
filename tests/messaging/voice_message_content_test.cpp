#include "core/messaging/voice_message_content.h"

#include "core/messaging/ig_share.h"
#include "core/messaging/voice_pill_rules.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace tavik {
namespace {

TEST(VoiceMessageContentTest, TheSeedWaveformIsStableBoundedAndTallerInTheMiddle) {
    // Pinned from the hash and generator by hand: a change of the start
    // value, the multipliers or the wrapping shows here.
    const auto bars = VoiceMessageContent::heights("m_1", 30);
    ASSERT_EQ(bars.size(), 30u);
    EXPECT_DOUBLE_EQ(bars[0], 0.18);  // clamped up
    EXPECT_NEAR(bars[1], 0.4528189078885043, 1e-12);
    EXPECT_NEAR(bars[15], 0.9063163434123191, 1e-12);
    EXPECT_NEAR(bars[29], 0.29493142197510935, 1e-12);
    EXPECT_EQ(VoiceMessageContent::heights("m_1", 30), bars);
    const auto empty = VoiceMessageContent::heights("", 5);
    EXPECT_NEAR(empty[2], 0.5642499999999999, 1e-12);
    const auto other = VoiceMessageContent::heights("m_ig_abc", 4);
    EXPECT_NEAR(other[1], 0.704467834453408, 1e-12);

    // Over many seeds: every bar in range, the middle third taller than the
    // outer thirds on average.
    double middle = 0, edges = 0;
    for (int s = 0; s < 200; ++s) {
        const auto h = VoiceMessageContent::heights("seed-" + std::to_string(s), 30);
        for (double v : h) {
            EXPECT_GE(v, 0.18);
            EXPECT_LE(v, 1.0);
        }
        middle += std::accumulate(h.begin() + 10, h.begin() + 20, 0.0);
        edges += (std::accumulate(h.begin(), h.begin() + 10, 0.0) + std::accumulate(h.begin() + 20, h.end(), 0.0)) / 2;
    }
    EXPECT_GT(middle, edges * 1.15);

    for (int count : {0, -1, -30}) EXPECT_TRUE(VoiceMessageContent::heights("m_1", count).empty()) << count;
}

TEST(VoiceMessageContentTest, BarsComeFromTheShapeOrElseTheSeed) {
    const std::string twelve = "012345678998";
    EXPECT_EQ(VoicePillRules::heights(twelve, "m_1", 30).size(), 12u);

    // 90 levels in 30 buckets of three: each bar the loudest of its bucket.
    std::string ninety;
    for (int i = 0; i < 30; ++i) ninety += std::to_string(i % 7) + "0" + std::to_string((i + 3) % 10);
    const auto bars = VoicePillRules::heights(ninety, "m_1", 30);
    ASSERT_EQ(bars.size(), 30u);
    for (int i = 0; i < 30; ++i) EXPECT_DOUBLE_EQ(bars[i], std::max(i % 7, (i + 3) % 10) / 9.0) << i;

    // No digit at all: the seed's waveform; nothing wanted: nothing drawn.
    EXPECT_EQ(VoicePillRules::heights("", "m_1", 30), VoiceMessageContent::heights("m_1", 30));
    EXPECT_EQ(VoicePillRules::heights("ab-c", "m_1", 20), VoiceMessageContent::heights("m_1", 20));
    EXPECT_TRUE(VoicePillRules::heights("", "m_1", 0).empty());

    EXPECT_EQ(VoicePillRules::width(30), 277);
    EXPECT_EQ(VoicePillRules::width(20), 222);
    EXPECT_EQ(VoicePillRules::width(0), 112);
}

TEST(VoiceMessageContentTest, TheVoiceFileNameIsOneStoreNameForFetchAndPill) {
    struct Case {
        std::string id, name;
    };
    const std::vector<Case> cases = {
        {"m_ig_abc", "va_m_ig_abc.m4a"},    {"a/../../b", "va_a_.._.._b.m4a"},
        {"m_ig_a b\n", "va_m_ig_a_b_.m4a"}, {"m_ig_é", "va_m_ig___.m4a"},  // each byte of a wider character
        {"x+y=z", "va_x_y_z.m4a"},          {"", ""},
        {std::string(200, 'm'), ""},  // longer than any store name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(IGShare::voiceFileName(c.id), c.name);
        if (!c.name.empty()) EXPECT_TRUE(IGShare::isStoreFileName(c.name));
        EXPECT_EQ(VoicePillRules::resolvedPath("", c.id), c.name.empty() ? "" : "ig-media/" + c.name);
    }
    // A stored path wins over the id.
    EXPECT_EQ(VoicePillRules::resolvedPath("voice/vn_1.m4a", "a/b"), "voice/vn_1.m4a");
}

TEST(VoiceMessageContentTest, PlaceholderTranscriptsAreHidden) {
    for (const std::string t :
         {"voice message", "Voice Message", "  AUDIO message\n", "\n\tvoice MESSAGE \r\n", "", " \n "})
        EXPECT_EQ(VoicePillRules::shownTranscript(t), "") << t;
    EXPECT_EQ(VoicePillRules::shownTranscript("  Can we move the call?\n"), "Can we move the call?");
    EXPECT_EQ(VoicePillRules::shownTranscript("voice message please"), "voice message please");
}

TEST(VoiceMessageContentTest, ThePlayerLightsBarsAndLengthOnlyForItsOwnFile) {
    using P = VoicePillRules::Playback;
    const std::string mine = "/ws/ig-media/va_1.m4a";
    const P idle;
    const P paused{"", mine, 83.4, 0.5};
    const P other{"/ws/ig-media/va_2.m4a", "/ws/ig-media/va_2.m4a", 12, 0.9};
    const P sounding{mine, mine, 83.4, 0.1};

    EXPECT_TRUE(VoicePillRules::sounding(mine, sounding));
    EXPECT_FALSE(VoicePillRules::sounding(mine, paused));
    EXPECT_FALSE(VoicePillRules::sounding("", P{"", "", 0, 0}));

    auto litOf = [&](const std::string& file, const P& p) {
        int n = 0;
        for (std::size_t i = 0; i < 30; ++i) n += VoicePillRules::lit(i, 30, file, p);
        return n;
    };
    EXPECT_EQ(litOf(mine, paused), 15);  // the played half stays lit while paused
    EXPECT_EQ(litOf(mine, sounding), 3);
    EXPECT_EQ(litOf(mine, other), 0);
    EXPECT_EQ(litOf(mine, idle), 0);
    EXPECT_EQ(litOf("", P{"", "", 0, 1}), 0);

    EXPECT_EQ(VoicePillRules::shownDuration("0:00", mine, paused), "1:23");
    EXPECT_EQ(VoicePillRules::shownDuration("0:00", mine, other), "0:00");
    EXPECT_EQ(VoicePillRules::shownDuration("0:00", mine, idle), "0:00");
    EXPECT_EQ(VoicePillRules::shownDuration("0:42", mine, paused), "0:42");

    EXPECT_FALSE(VoicePillRules::canPress(true, mine, "https://x"));
    EXPECT_FALSE(VoicePillRules::canPress(false, "", ""));
    EXPECT_TRUE(VoicePillRules::canPress(false, "", "https://x"));
    EXPECT_TRUE(VoicePillRules::canPress(false, mine, ""));
    EXPECT_EQ(VoicePillRules::playLabel(false, "0:42"), "Play voice message, 0:42");
    EXPECT_EQ(VoicePillRules::playLabel(true, "0:42"), "Pause voice message");
}

}  // namespace
}  // namespace tavik
