// Three devices driven only through the JSON call, the way the chat's
// device code drives the engine: key packages, a group, members added by
// its creator and by a member who joined, messages in every direction, a
// removal, an update, and the message-order rules around them.
#include <gtest/gtest.h>

#include <map>

#include "engine_test_device.h"
#include "mls/base64.h"
#include "mls/mls_message.h"

namespace tavik::mls::test {
namespace {

const std::string kRoom = "team-room";

// Every device in `talkers` sends one message; every other one decrypts it
// and sees who sent it; all of them agree on epoch and members.
void everyoneTalks(std::vector<EngineDevice*> talkers, std::uint64_t epoch, const std::vector<std::string>& members) {
    for (EngineDevice* sender : talkers) {
        std::string text = "from " + sender->identity() + " in epoch " + std::to_string(epoch);
        std::string wire = sender->send(kRoom, text);
        for (EngineDevice* receiver : talkers) {
            if (receiver == sender) continue;
            EngineReply reply = receiver->call("receive", kRoom, wire, "room");
            ASSERT_TRUE(reply.ok()) << receiver->identity() << " reading " << sender->identity() << ": " << reply.text;
            EXPECT_EQ(reply.output().at("kind"), "message");
            EXPECT_EQ(reply.output().at("sender"), sender->identity());
            EXPECT_EQ(plainText(reply.output().at("data")), text);
        }
    }
    for (EngineDevice* device : talkers) {
        nlohmann::json view = device->inspect(kRoom);
        EXPECT_EQ(view.at("epoch"), epoch) << device->identity();
        EXPECT_EQ(view.at("members"), nlohmann::json(members)) << device->identity();
        EXPECT_EQ(view.at("active"), true) << device->identity();
    }
}

void trustEachOther(std::vector<EngineDevice*> devices) {
    for (EngineDevice* a : devices) {
        for (EngineDevice* b : devices) {
            if (a != b) a->trust(*b);
        }
    }
}

TEST(MlsEngineFlow, ThreeDevicesThroughMembershipChanges) {
    EngineDevice ana("device:ana"), ben("device:ben"), cai("device:cai");
    trustEachOther({&ana, &ben, &cai});

    EngineReply created = ana.call("create", kRoom);
    ASSERT_TRUE(created.ok()) << created.text;
    EXPECT_EQ(created.output(), nlohmann::json({{"epoch", 0}}));
    EXPECT_EQ(ana.inspect(kRoom).at("members"), nlohmann::json({"device:ana"}));

    // The creator adds ben.
    EngineReply added = ana.call("add", kRoom, ben.keyPackage(), "room");
    ASSERT_TRUE(added.ok()) << added.text;
    ASSERT_EQ(ana.call("merge_pending", kRoom).output().at("epoch"), 1);
    EngineReply joined = ben.call("join", kRoom, added.output().at("welcome"));
    ASSERT_TRUE(joined.ok()) << joined.text;
    EXPECT_EQ(joined.output().at("epoch"), 1);
    everyoneTalks({&ana, &ben}, 1, {"device:ana", "device:ben"});

    // Ben, who joined, adds cai: the Welcome carries the tree, so cai can join.
    EngineReply benAdds = ben.call("add", kRoom, cai.keyPackage(), "room");
    ASSERT_TRUE(benAdds.ok()) << benAdds.text;
    EngineReply anaSees = ana.call("receive", kRoom, benAdds.output().at("commit"), "room");
    ASSERT_TRUE(anaSees.ok()) << anaSees.text;
    EXPECT_EQ(anaSees.output(),
              nlohmann::json({{"active", true}, {"epoch", 2}, {"kind", "commit"}, {"sender", "device:ben"}}));
    ASSERT_TRUE(ben.call("merge_pending", kRoom).ok());
    EngineReply caiJoins = cai.call("join", kRoom, benAdds.output().at("welcome"));
    ASSERT_TRUE(caiJoins.ok()) << caiJoins.text;
    everyoneTalks({&ana, &ben, &cai}, 2, {"device:ana", "device:ben", "device:cai"});

    // Ana removes ben; ben learns it from the commit and turns inactive.
    EngineReply removed = ana.call("remove", kRoom, base64Text(R"(["device:ben"])"), "room");
    ASSERT_TRUE(removed.ok()) << removed.text;
    ASSERT_TRUE(ana.call("merge_pending", kRoom).ok());
    ASSERT_TRUE(cai.call("receive", kRoom, removed.output().at("commit"), "room").ok());
    EngineReply benSees = ben.call("receive", kRoom, removed.output().at("commit"), "room");
    ASSERT_TRUE(benSees.ok()) << benSees.text;
    EXPECT_EQ(benSees.output().at("active"), false);
    EXPECT_EQ(benSees.output().at("epoch"), 3);
    nlohmann::json benView = ben.inspect(kRoom);
    EXPECT_EQ(benView.at("active"), false);
    EXPECT_EQ(benView.at("members"), nlohmann::json({"device:ana", "device:cai"}));
    everyoneTalks({&ana, &cai}, 3, {"device:ana", "device:cai"});
    // Ben can no longer read the group.
    std::string secret = ana.send(kRoom, "ben may not read this");
    EXPECT_EQ(ben.call("receive", kRoom, secret, "room").error(), "message_rejected");
    EXPECT_EQ(ben.call("send", kRoom, base64Text("still here?"), "room").error(), "encryption_failed");
    ASSERT_TRUE(cai.call("receive", kRoom, secret, "room").ok());

    // Cai renews its leaf.
    EngineReply updated = cai.call("update", kRoom, "", "room");
    ASSERT_TRUE(updated.ok()) << updated.text;
    ASSERT_TRUE(ana.call("receive", kRoom, updated.output().at("commit"), "room").ok());
    ASSERT_EQ(cai.call("merge_pending", kRoom).output().at("epoch"), 4);
    everyoneTalks({&ana, &cai}, 4, {"device:ana", "device:cai"});

    // And the two keep talking across more rounds.
    for (int round = 0; round < 3; ++round) everyoneTalks({&ana, &cai}, 4, {"device:ana", "device:cai"});
}

// Two members of one group, for the message-order rules.
class MlsEnginePair : public testing::Test {
protected:
    void SetUp() override {
        ana.trust(ben);
        ben.trust(ana);
        ASSERT_TRUE(ana.call("create", kRoom).ok());
        EngineReply added = ana.call("add", kRoom, ben.keyPackage());
        ASSERT_TRUE(added.ok()) << added.text;
        ASSERT_TRUE(ana.call("merge_pending", kRoom).ok());
        ASSERT_TRUE(ben.call("join", kRoom, added.output().at("welcome")).ok());
    }

    EngineDevice ana{"ana"};
    EngineDevice ben{"ben"};
};

TEST_F(MlsEnginePair, ContextMismatchLeavesTheStateAsItWas) {
    std::string wire = ana.send(kRoom, "hello", "lead:42");
    nlohmann::json before = ben.state();
    EXPECT_EQ(ben.call("receive", kRoom, wire, "lead:43").error(), "context_mismatch");
    EXPECT_EQ(ben.state(), before);
    EngineReply reply = ben.call("receive", kRoom, wire, "lead:42");
    ASSERT_TRUE(reply.ok()) << reply.text;
    EXPECT_EQ(plainText(reply.output().at("data")), "hello");
}

TEST_F(MlsEnginePair, AMessageOpensOnceAndOnlyInItsEpoch) {
    std::string wire = ana.send(kRoom, "once");
    ASSERT_TRUE(ben.call("receive", kRoom, wire, "room").ok());
    EXPECT_EQ(ben.call("receive", kRoom, wire, "room").error(), "message_rejected");

    std::string late = ana.send(kRoom, "sent before the update");
    EngineReply updated = ana.call("update", kRoom, "", "room");
    ASSERT_TRUE(updated.ok());
    ASSERT_TRUE(ana.call("merge_pending", kRoom).ok());
    ASSERT_TRUE(ben.call("receive", kRoom, updated.output().at("commit"), "room").ok());
    EXPECT_EQ(ben.call("receive", kRoom, late, "room").error(), "message_rejected");
}

TEST_F(MlsEnginePair, OutOfOrderWithinTheWindowOnly) {
    std::vector<std::string> wires;
    for (int i = 0; i < 8; ++i) wires.push_back(ana.send(kRoom, "m" + std::to_string(i)));
    ASSERT_TRUE(ben.call("receive", kRoom, wires[7], "room").ok());
    // Generations up to five behind the newest are still held.
    EngineReply late = ben.call("receive", kRoom, wires[2], "room");
    ASSERT_TRUE(late.ok()) << late.text;
    EXPECT_EQ(plainText(late.output().at("data")), "m2");
    EXPECT_EQ(ben.call("receive", kRoom, wires[1], "room").error(), "message_rejected");
    EXPECT_TRUE(ben.call("receive", kRoom, wires[6], "room").ok());

    // A jump of more than 1,000 generations is refused; exactly 1,000 is not.
    // A thousand sends are spliced as text, leaving JSON handling out of the
    // loop.
    std::string state = ana.state().dump();
    const std::string peers = ana.peers().dump();
    std::string atLimit, farthest;
    for (int i = 8; i <= 1009; ++i) {
        std::string request = R"({"op":"send","group":")" + kRoom + R"(","aad":"room","data":")" +
                              base64Text("g" + std::to_string(i)) + R"(","peers":)" + peers + R"(,"state":)" + state +
                              "}";
        std::string reply = rawEngineCall(request);
        std::size_t data = reply.find(R"("data":")") + 8;
        std::size_t stateAt = reply.find(R"("state":)");
        ASSERT_NE(stateAt, std::string::npos) << reply;
        state = reply.substr(stateAt + 8, reply.size() - stateAt - 9);
        if (i == 1008) atLimit = reply.substr(data, reply.find('"', data) - data);
        if (i == 1009) farthest = reply.substr(data, reply.find('"', data) - data);
    }
    EXPECT_EQ(ben.call("receive", kRoom, farthest, "room").error(), "message_rejected");
    EngineReply reached = ben.call("receive", kRoom, atLimit, "room");
    ASSERT_TRUE(reached.ok()) << reached.text;
    EXPECT_EQ(plainText(reached.output().at("data")), "g1008");
}

TEST_F(MlsEnginePair, ContentIsPaddedToWholeBlocks) {
    for (std::size_t size : {0u, 1u, 100u, 200u, 300u, 5000u}) {
        std::string wire = ana.send(kRoom, std::string(size, 'x'));
        MlsMessage message = tlsDecode<MlsMessage>(*base64Decode(wire));
        const auto& privateMessage = std::get<PrivateMessage>(message.body);
        EXPECT_EQ(privateMessage.ciphertext.size() % 256, 0u) << size;
        EXPECT_EQ(toString(privateMessage.authenticatedData), "room");
    }
}

TEST_F(MlsEnginePair, AReceivedCommitWinsOverThePendingOne) {
    EngineReply anaUpdate = ana.call("update", kRoom, "", "room");
    EngineReply benUpdate = ben.call("update", kRoom, "", "room");
    ASSERT_TRUE(anaUpdate.ok() && benUpdate.ok());
    // While ben's own commit is pending, no second change starts.
    EXPECT_EQ(ben.call("update", kRoom, "", "room").error(), "update_failed");
    EngineReply seen = ben.call("receive", kRoom, anaUpdate.output().at("commit"), "room");
    ASSERT_TRUE(seen.ok()) << seen.text;
    EXPECT_EQ(seen.output().at("epoch"), 2);
    // Ben's commit was for an epoch that is gone.
    EXPECT_EQ(ben.call("merge_pending", kRoom).error(), "commit_failed");
    ASSERT_TRUE(ana.call("merge_pending", kRoom).ok());
    everyoneTalks({&ana, &ben}, 2, {"ana", "ben"});
}

TEST_F(MlsEnginePair, PendingCommitIsMergedOrDiscarded) {
    EngineDevice cai("cai");
    ana.trust(cai);
    EngineReply added = ana.call("add", kRoom, cai.keyPackage());
    ASSERT_TRUE(added.ok()) << added.text;
    // Pending: still the old epoch and members, and messages still flow.
    EXPECT_EQ(ana.inspect(kRoom).at("epoch"), 1);
    std::string wire = ana.send(kRoom, "during the pending commit");
    ASSERT_TRUE(ben.call("receive", kRoom, wire, "room").ok());

    nlohmann::json pendingState = ana.state();
    EXPECT_EQ(ana.call("discard_pending", kRoom).output().at("epoch"), 1);
    EXPECT_EQ(ana.inspect(kRoom).at("members"), nlohmann::json({"ana", "ben"}));
    EXPECT_EQ(ana.call("merge_pending", kRoom).error(), "commit_failed");

    ana.state() = pendingState;
    EXPECT_EQ(ana.call("merge_pending", kRoom).output().at("epoch"), 2);
    EXPECT_EQ(ana.inspect(kRoom).at("members"), nlohmann::json({"ana", "ben", "cai"}));
}

TEST_F(MlsEnginePair, ReceiveRefusesWhatIsNotAGroupMessage) {
    EngineDevice cai("cai");
    ana.trust(cai);
    EngineReply added = ana.call("add", kRoom, cai.keyPackage());
    ASSERT_TRUE(added.ok());
    EXPECT_EQ(ben.call("receive", kRoom, added.output().at("welcome"), "").error(), "invalid_message");
    EXPECT_EQ(ben.call("receive", kRoom, "not base64!", "").error(), "invalid_encoding");
    Bytes extra = *base64Decode(added.output().at("commit").get<std::string>());
    extra.push_back(0);
    EXPECT_EQ(ben.call("receive", kRoom, base64Encode(extra), "").error(), "invalid_message");

    // A proposal sent on its own is understood but not taken.
    Group group = storedGroup(ben.state(), kRoom);
    FramedContent content;
    content.groupId = group.context().groupId;
    content.epoch = group.context().epoch;
    content.sender = Sender::member(1);
    content.content = Proposal{RemoveProposal{0}};
    std::string proposal = craftPrivateMessage(group, signerPrivate(ben.state()), std::move(content));
    EXPECT_EQ(ana.call("receive", kRoom, proposal, "").error(), "unsupported_message");
}

TEST_F(MlsEnginePair, SendLimitIsTheDecodedSize) {
    EXPECT_TRUE(ana.call("send", kRoom, base64Encode(Bytes(262144, 7)), "room").ok());
    EXPECT_EQ(ana.call("send", kRoom, base64Encode(Bytes(262145, 7)), "room").error(), "message_too_large");
    EXPECT_EQ(ana.call("send", kRoom, "AAA", "room").error(), "invalid_encoding");
}

}  // namespace
}  // namespace tavik::mls::test
