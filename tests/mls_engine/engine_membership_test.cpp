// Key packages, creating and joining groups, and the inputs of the
// membership operations.
#include <gtest/gtest.h>

#include "engine_test_device.h"
#include "mls/base64.h"
#include "mls/key_package_validation.h"
#include "mls/mls_message.h"

namespace tavik::mls::test {
namespace {

TEST(MlsEngineMembership, KeyPackageNeedsNoGroupAndNamesTheDevice) {
    EngineDevice ana("ana");
    EngineReply reply = ana.call("key_package");
    ASSERT_TRUE(reply.ok()) << reply.text;
    std::optional<Bytes> wire = base64Decode(reply.output().at("data").get<std::string>());
    ASSERT_TRUE(wire);
    KeyPackage keyPackage = tlsDecode<KeyPackage>(*wire);
    EXPECT_EQ(toString(keyPackage.leafNode.credential.identity), "ana");
    EXPECT_EQ(base64Encode(keyPackage.leafNode.signatureKey), ana.publicKey());
    EXPECT_NO_THROW(validateKeyPackage(keyPackage, systemTimeSource()));
    // Its private half travels in the state until a Welcome uses it.
    EXPECT_EQ(ana.state().at("storage").size(), 2u);
}

class MlsEngineGroup : public testing::Test {
protected:
    void SetUp() override {
        for (EngineDevice* a : {&ana, &ben, &cai}) {
            for (EngineDevice* b : {&ana, &ben, &cai}) {
                if (a != b) a->trust(*b);
            }
        }
        ASSERT_TRUE(ana.call("create", "room").ok());
    }

    // Ana adds the member; the members already in follow the commit.
    std::string addAndMerge(EngineDevice& member, std::vector<EngineDevice*> following = {}) {
        EngineReply added = ana.call("add", "room", member.keyPackage());
        EXPECT_TRUE(added.ok()) << added.text;
        EXPECT_TRUE(ana.call("merge_pending", "room").ok());
        for (EngineDevice* device : following)
            EXPECT_TRUE(device->call("receive", "room", added.output().at("commit")).ok());
        return added.output().at("welcome");
    }

    EngineDevice ana{"ana"};
    EngineDevice ben{"ben"};
    EngineDevice cai{"cai"};
};

TEST_F(MlsEngineGroup, CreateAndJoinTakeOnlyNewGroups) {
    EXPECT_EQ(ana.call("create", "room").error(), "group_already_exists");
    EXPECT_EQ(ana.call("create", "room").error(), "group_already_exists");
    EngineReply other = ana.call("create", "room-2");
    ASSERT_TRUE(other.ok());
    EXPECT_EQ(other.output().at("epoch"), 0);
}

TEST_F(MlsEngineGroup, JoinReadsExactlyOneWelcome) {
    std::string welcome = addAndMerge(ben);
    EXPECT_EQ(ben.call("join", "room", "%%%").error(), "invalid_encoding");
    EXPECT_EQ(ben.call("join", "room", "").error(), "invalid_message");
    Bytes extra = *base64Decode(welcome);
    extra.push_back(0);
    EXPECT_EQ(ben.call("join", "room", base64Encode(extra)).error(), "invalid_message");
    KeyPackage keyPackage = tlsDecode<KeyPackage>(*base64Decode(cai.keyPackage()));
    std::string wrapped = base64Encode(tlsEncode(MlsMessage{kProtocolVersionMls10, keyPackage}));
    EXPECT_EQ(ben.call("join", "room", wrapped).error(), "expected_welcome");
    // A Welcome for a key package this device never made.
    EngineDevice stranger("ben");
    stranger.peers() = ben.peers();
    stranger.keyPackage();
    EXPECT_EQ(stranger.call("join", "room", welcome).error(), "welcome_rejected");

    EngineReply joined = ben.call("join", "room", welcome);
    ASSERT_TRUE(joined.ok()) << joined.text;
    // The key package was used up.
    EXPECT_EQ(ben.state().at("storage").size(), 2u);
}

TEST_F(MlsEngineGroup, RemoveTakesOneNameOrAList) {
    ASSERT_TRUE(ben.call("join", "room", addAndMerge(ben)).ok());
    ASSERT_TRUE(cai.call("join", "room", addAndMerge(cai, {&ben})).ok());

    auto remove = [&](const std::string& list, const std::string& identity = "") {
        nlohmann::json request = ana.request("remove", "room", list.empty() ? "" : base64Text(list));
        request["identity"] = identity;
        return ana.submit(request);
    };
    nlohmann::json many = nlohmann::json::array();
    for (int i = 0; i < 1001; ++i) many.push_back("ben");
    struct Case {
        const char* name;
        std::string list;
        std::string identity;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"this device by identity", "", "ana", "invalid_members"},
        {"nobody by identity", "", "", "member_missing"},
        {"this device in a list", R"(["ben","ana"])", "", "invalid_members"},
        {"a name twice", R"(["ben","ben"])", "", "invalid_members"},
        {"empty list", "[]", "", "invalid_members"},
        {"an object", R"({"ben":1})", "", "invalid_members"},
        {"not a string", R"(["ben",1])", "", "invalid_members"},
        {"not JSON", "ben", "", "invalid_members"},
        {"1001 names", many.dump(), "", "invalid_members"},
        {"an unknown name", R"(["ben","dan"])", "", "member_missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(remove(c.list, c.identity).error(), c.error);
    }
    EXPECT_EQ(ana.submit(ana.request("remove", "room", "not base64")).error(), "invalid_encoding");

    EngineReply removed = remove(R"(["cai","ben"])");
    ASSERT_TRUE(removed.ok()) << removed.text;
    ASSERT_TRUE(ana.call("merge_pending", "room").ok());
    EXPECT_EQ(ana.inspect("room").at("members"), nlohmann::json({"ana"}));
    for (EngineDevice* gone : {&ben, &cai}) {
        EngineReply seen = gone->call("receive", "room", removed.output().at("commit"));
        ASSERT_TRUE(seen.ok()) << seen.text;
        EXPECT_EQ(seen.output().at("active"), false);
        EXPECT_EQ(gone->inspect("room").at("active"), false);
    }
}

}  // namespace
}  // namespace tavik::mls::test
