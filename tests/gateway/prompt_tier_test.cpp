// The prompt tiers: exact raw texts, their order and their JSON form.
#include "core/gateway/prompt_tier.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace tavik {
namespace {

TEST(PromptTierTest, RawTextsAreExactAndTiersOrderByReach) {
    EXPECT_EQ(promptTier("read"), PromptTier::read);
    EXPECT_EQ(promptTier("write"), PromptTier::write);
    EXPECT_EQ(promptTier("outbound"), PromptTier::outbound);
    EXPECT_EQ(promptTier("forbidden"), PromptTier::forbidden);
    for (const char* other : {"Write", "READ", " read", "", "forbidden\n", "admin"})
        EXPECT_EQ(promptTier(other), std::nullopt) << other;

    EXPECT_LT(PromptTier::read, PromptTier::write);
    EXPECT_LT(PromptTier::write, PromptTier::outbound);
    EXPECT_LT(PromptTier::outbound, PromptTier::forbidden);
    EXPECT_EQ(rank(PromptTier::read), 0);
    EXPECT_EQ(rank(PromptTier::forbidden), 3);
}

TEST(PromptTierTest, JsonCarriesTheRawTextBothWays) {
    for (PromptTier t : {PromptTier::read, PromptTier::write, PromptTier::outbound, PromptTier::forbidden}) {
        const nlohmann::json j = t;
        ASSERT_TRUE(j.is_string());
        EXPECT_EQ(j.get<std::string>(), rawValue(t));
        EXPECT_EQ(nlohmann::json::parse(j.dump()).get<PromptTier>(), t);
    }
    EXPECT_EQ(nlohmann::json({{"tier", PromptTier::outbound}}).dump(), R"({"tier":"outbound"})");
    EXPECT_THROW(nlohmann::json("Write").get<PromptTier>(), nlohmann::json::type_error);
    EXPECT_THROW(nlohmann::json(1).get<PromptTier>(), nlohmann::json::type_error);
}

}  // namespace
}  // namespace tavik
