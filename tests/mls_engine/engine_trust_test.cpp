// Every member of a group must be this device with its own key or a peer the
// caller listed with that exact key text, holding a basic credential. The
// rule is applied where members enter: when adding, when joining and when a
// received commit brings them in; and before any operation on a group.
#include <gtest/gtest.h>

#include "engine_test_device.h"
#include "mls/base64.h"
#include "mls/crypto.h"
#include "mls/hpke.h"
#include "mls/key_schedule.h"
#include "mls/mls_message.h"
#include "mls/welcome.h"

namespace tavik::mls::test {
namespace {

const std::string kTrustRoom = "room";

// A device whose credential is an X.509 chain, which the engine never speaks.
struct CertificateDevice {
    Bytes signaturePrivate = crypto::randomBytes(32);
    hpke::KeyPair init = hpke::generateKeyPair();
    hpke::KeyPair leafKeys = hpke::generateKeyPair();
    KeyPackage keyPackage;

    CertificateDevice() {
        LeafNode& leaf = keyPackage.leafNode;
        leaf.encryptionKey = leafKeys.publicKey;
        leaf.signatureKey = crypto::ed25519PublicKey(signaturePrivate);
        leaf.credential.type = kCredentialX509;
        leaf.credential.certificates = {toBytes("not really a certificate")};
        leaf.capabilities.versions = {kProtocolVersionMls10};
        leaf.capabilities.cipherSuites = {kCipherSuite};
        leaf.capabilities.credentials = {kCredentialBasic, kCredentialX509};
        std::uint64_t now = static_cast<std::uint64_t>(std::time(nullptr));
        leaf.lifetime = {now - 3600, now + 3600};
        leaf.sign(signaturePrivate);
        keyPackage.initKey = init.publicKey;
        keyPackage.sign(signaturePrivate);
    }

    std::string encoded() const { return base64Encode(tlsEncode(keyPackage)); }
};

class MlsEngineTrust : public testing::Test {
protected:
    void SetUp() override {
        ana.trust(ben);
        ana.trust(cai);
        ben.trust(ana);
        ASSERT_TRUE(ana.call("create", kTrustRoom).ok());
    }

    // Ana adds ben; the Welcome is returned for ben to join with.
    std::string addBen() {
        EngineReply added = ana.call("add", kTrustRoom, ben.keyPackage());
        EXPECT_TRUE(added.ok()) << added.text;
        EXPECT_TRUE(ana.call("merge_pending", kTrustRoom).ok());
        return added.output().at("welcome");
    }

    EngineDevice ana{"ana"};
    EngineDevice ben{"ben"};
    EngineDevice cai{"cai"};
    EngineDevice dan{"dan"};
};

TEST_F(MlsEngineTrust, AddChecksTheKeyPackagesMember) {
    std::string danPackage = dan.keyPackage();
    EXPECT_EQ(ana.call("add", kTrustRoom, danPackage).error(), "unverified_device");
    ana.peers()["dan"] = cai.publicKey();
    EXPECT_EQ(ana.call("add", kTrustRoom, danPackage).error(), "device_key_changed");
    // Same key, written without its padding: another text, another key.
    std::string unpadded = dan.publicKey();
    unpadded.erase(unpadded.find('='));
    ana.peers()["dan"] = unpadded;
    EXPECT_EQ(ana.call("add", kTrustRoom, danPackage).error(), "device_key_changed");

    EXPECT_EQ(ana.call("add", kTrustRoom, CertificateDevice().encoded()).error(), "unsupported_credential");

    // A second device claiming ana's identity is refused even when listed.
    EngineDevice impostor("ana");
    ana.peers()["ana"] = impostor.publicKey();
    EXPECT_EQ(ana.call("add", kTrustRoom, impostor.keyPackage()).error(), "device_key_changed");

    EXPECT_EQ(ana.call("add", kTrustRoom, "AAAA").error(), "invalid_key_package");
    EXPECT_EQ(ana.call("add", kTrustRoom, "AAA=").error(), "invalid_key_package");
    EXPECT_EQ(ana.call("add", kTrustRoom, "AA=A").error(), "invalid_encoding");
}

TEST_F(MlsEngineTrust, JoinChecksEveryMemberOfTheWelcome) {
    std::string welcome = addBen();
    nlohmann::json benPeers = ben.peers();
    ben.peers() = nlohmann::json::object();
    EXPECT_EQ(ben.call("join", kTrustRoom, welcome).error(), "unverified_device");
    ben.peers()["ana"] = cai.publicKey();
    EXPECT_EQ(ben.call("join", kTrustRoom, welcome).error(), "device_key_changed");
    ben.peers() = benPeers;
    EXPECT_EQ(ben.call("join", "another-room", welcome).error(), "wrong_group");
    EngineReply joined = ben.call("join", kTrustRoom, welcome);
    ASSERT_TRUE(joined.ok()) << joined.text;
    EXPECT_EQ(ben.call("join", kTrustRoom, welcome).error(), "group_already_exists");
}

TEST_F(MlsEngineTrust, JoinRefusesAGroupWithACertificateMember) {
    // A group made outside the engine: its committer holds an X.509
    // credential and welcomes ben's key package.
    CertificateDevice committer;
    KeyPackage benPackage = tlsDecode<KeyPackage>(*base64Decode(ben.keyPackage()));
    RatchetTree tree(committer.keyPackage.leafNode);
    tree.addLeaf(benPackage.leafNode);
    GroupContext context;
    context.groupId = toBytes(kTrustRoom);
    context.epoch = 1;
    context.treeHash = tree.treeHash();
    context.confirmedTranscriptHash = crypto::randomBytes(32);
    Bytes joinerSecret = crypto::randomBytes(32);
    EpochSecrets secrets = key_schedule::fromJoinerSecret(joinerSecret, {}, tlsEncode(context));
    GroupInfo info;
    info.groupContext = context;
    info.extensions.push_back({kExtensionRatchetTree, tlsEncode(tree)});
    info.confirmationTag = key_schedule::confirmationTag(secrets.confirmationKey, context.confirmedTranscriptHash);
    info.signer = 0;
    info.sign(committer.signaturePrivate);
    Welcome welcome = Welcome::create(secrets.welcomeSecret, info);
    welcome.addMember(benPackage, GroupSecrets{joinerSecret, std::nullopt, {}});
    std::string encoded = base64Encode(tlsEncode(MlsMessage{kProtocolVersionMls10, welcome}));
    EXPECT_EQ(ben.call("join", kTrustRoom, encoded).error(), "unsupported_credential");
}

TEST_F(MlsEngineTrust, AReceivedCommitMustBringTrustedMembersOnly) {
    std::string welcome = addBen();
    ASSERT_TRUE(ben.call("join", kTrustRoom, welcome).ok());
    EngineReply added = ana.call("add", kTrustRoom, cai.keyPackage(), "room");
    ASSERT_TRUE(added.ok()) << added.text;
    std::string commit = added.output().at("commit");

    // Ben has not listed cai: the commit is refused and ben stays where it was.
    EXPECT_EQ(ben.call("receive", kTrustRoom, commit, "room").error(), "unverified_device");
    EXPECT_EQ(ben.inspect(kTrustRoom).at("epoch"), 1);
    ben.peers()["cai"] = dan.publicKey();
    EXPECT_EQ(ben.call("receive", kTrustRoom, commit, "room").error(), "device_key_changed");
    ben.trust(cai);
    EngineReply accepted = ben.call("receive", kTrustRoom, commit, "room");
    ASSERT_TRUE(accepted.ok()) << accepted.text;
    EXPECT_EQ(accepted.output().at("epoch"), 2);
}

TEST_F(MlsEngineTrust, AReceivedCommitCannotBringACertificateMember) {
    std::string welcome = addBen();
    ASSERT_TRUE(ben.call("join", kTrustRoom, welcome).ok());
    // Ana's device misbehaves: a commit adding an X.509 member, made by hand
    // from ana's own group record.
    Group group = storedGroup(ana.state(), kTrustRoom);
    FramedContent content;
    content.groupId = group.context().groupId;
    content.epoch = group.context().epoch;
    content.sender = Sender::member(0);
    content.authenticatedData = toBytes("room");
    Commit commit;
    commit.proposals.push_back({Proposal{AddProposal{CertificateDevice().keyPackage}}});
    content.content = std::move(commit);
    std::string crafted = craftPrivateMessage(group, signerPrivate(ana.state()), std::move(content));
    EXPECT_EQ(ben.call("receive", kTrustRoom, crafted, "room").error(), "unsupported_credential");
}

TEST_F(MlsEngineTrust, EveryOperationOnAGroupChecksItsMembersFirst) {
    std::string welcome = addBen();
    EXPECT_EQ(ana.call("frobnicate", kTrustRoom).error(), "unknown_operation");
    EXPECT_EQ(ana.call("frobnicate", "unknown-room").error(), "group_unavailable");
    EXPECT_EQ(ana.call("frobnicate", "").error(), "invalid_group");
    ana.peers().erase("ben");
    for (const char* op : {"frobnicate", "inspect", "send", "update", "discard_pending"}) {
        EXPECT_EQ(ana.call(op, kTrustRoom).error(), "unverified_device") << op;
    }
    ana.peers() = nlohmann::json::object();
    EXPECT_EQ(ana.call("inspect", kTrustRoom).error(), "unverified_device");
}

}  // namespace
}  // namespace tavik::mls::test
