// The protocol pieces composed the way a group engine composes them: create,
// add with a Welcome, join, exchange messages, commit an update path. It
// shows the pieces fit and that every piece of member state survives being
// encoded between steps.
#include <gtest/gtest.h>

#include "mls/crypto.h"
#include "mls/key_schedule.h"
#include "mls/leaf_node_validation.h"
#include "mls/message_protection.h"
#include "mls/mls_message.h"
#include "mls/transcript_hash.h"
#include "mls/tree_kem.h"
#include "mls/tree_math.h"
#include "mls_test_member.h"

namespace tavik::mls {
namespace {

constexpr std::size_t kPadding = 256;

struct MemberState {
    Bytes signaturePrivate;
    GroupContext context;
    RatchetTree tree;
    TreeKemPrivate keys;
    EpochSecrets secrets;
    SecretTree messageKeys;
    Bytes interimTranscriptHash;

    // What a stateless engine would store and reload between calls.
    MemberState reloaded() const {
        TlsWriter w;
        w.opaque(signaturePrivate);
        context.encode(w);
        tree.encode(w);
        keys.encode(w);
        secrets.encode(w);
        messageKeys.encode(w);
        w.opaque(interimTranscriptHash);
        Bytes stored = std::move(w).bytes();
        TlsReader r(stored);
        MemberState s;
        s.signaturePrivate = r.opaque();
        s.context = GroupContext::decode(r);
        s.tree = RatchetTree::decode(r);
        s.keys = TreeKemPrivate::decode(r);
        s.secrets = EpochSecrets::decode(r);
        s.messageKeys = SecretTree::decode(r);
        s.interimTranscriptHash = r.opaque();
        r.finish();
        return s;
    }

    // Moves to the next epoch from a staged commit.
    void enterEpoch(const AuthenticatedContent& commit, ByteView commitSecret, const GroupContext& provisional) {
        context = provisional;
        context.confirmedTranscriptHash = transcript_hash::confirmed(interimTranscriptHash, commit);
        secrets = key_schedule::nextEpoch(secrets.initSecret, commitSecret, {}, tlsEncode(context));
        if (!commit.auth.confirmationTag.empty() &&
            !key_schedule::verifyConfirmationTag(secrets.confirmationKey, context.confirmedTranscriptHash,
                                                 commit.auth.confirmationTag)) {
            throw MlsError(MlsFault::Authentication, "confirmation tag does not verify");
        }
        Bytes tag = key_schedule::confirmationTag(secrets.confirmationKey, context.confirmedTranscriptHash);
        interimTranscriptHash = transcript_hash::interim(context.confirmedTranscriptHash, tag);
        messageKeys = SecretTree(tree.leafCount(), secrets.encryptionSecret);
    }
};

GroupContext provisionalContext(const MemberState& s) {
    GroupContext next = s.context;
    next.epoch += 1;
    next.treeHash = s.tree.treeHash();
    return next;
}

AuthenticatedContent signCommit(const MemberState& s, std::uint32_t sender, Commit commit) {
    FramedContent content;
    content.groupId = s.context.groupId;
    content.epoch = s.context.epoch;
    content.sender = Sender::member(sender);
    content.authenticatedData = toBytes("room context");
    content.content = std::move(commit);
    return AuthenticatedContent::sign(WireFormat::PrivateMessage, std::move(content), s.signaturePrivate,
                                      tlsEncode(s.context));
}

TEST(MlsGroupFlow, CreateAddJoinTalkAndUpdate) {
    test::TestMember alice = test::makeMember("alice");
    test::TestMember bob = test::makeMember("bob");

    // Alice creates the group: epoch 0 from a random init secret.
    MemberState a;
    a.signaturePrivate = alice.signaturePrivate;
    a.tree = RatchetTree(alice.keyPackage.leafNode);
    a.keys = TreeKemPrivate(0, alice.encryption.privateKey);
    a.context.groupId = toBytes("team-room");
    a.context.treeHash = a.tree.treeHash();
    a.secrets = key_schedule::nextEpoch(crypto::randomBytes(32), {}, {}, tlsEncode(a.context));
    a.interimTranscriptHash = transcript_hash::interim(
        {}, key_schedule::confirmationTag(a.secrets.confirmationKey, a.context.confirmedTranscriptHash));
    a.messageKeys = SecretTree(1, a.secrets.encryptionSecret);
    a = a.reloaded();

    // Alice commits Add(bob) with a path; bob is left out of the encryption.
    MemberState staged = a;
    std::uint32_t bobLeaf = staged.tree.addLeaf(bob.keyPackage.leafNode);
    PreparedPath prepared =
        tree_kem::preparePath(staged.tree, 0, *staged.tree.leafNode(0), a.context.groupId, a.signaturePrivate);
    GroupContext provisional = provisionalContext(staged);
    Commit commit;
    commit.proposals.push_back({Proposal{AddProposal{bob.keyPackage}}});
    commit.path = tree_kem::encryptPath(staged.tree, prepared, tlsEncode(provisional), {bobLeaf});
    AuthenticatedContent signedCommit = signCommit(a, 0, commit);
    staged.keys = prepared.privateKeys;
    staged.enterEpoch(signedCommit, prepared.commitSecret, provisional);
    signedCommit.auth.confirmationTag =
        key_schedule::confirmationTag(staged.secrets.confirmationKey, staged.context.confirmedTranscriptHash);
    PrivateMessage commitMessage = protectPrivate(signedCommit, a.messageKeys, a.secrets.senderDataSecret, kPadding);
    ASSERT_GT(commitMessage.ciphertext.size(), 0u);

    GroupInfo info;
    info.groupContext = staged.context;
    info.extensions.push_back({kExtensionRatchetTree, tlsEncode(staged.tree)});
    info.confirmationTag = signedCommit.auth.confirmationTag;
    info.signer = 0;
    info.sign(a.signaturePrivate);
    GroupSecrets groupSecrets;
    groupSecrets.joinerSecret = staged.secrets.joinerSecret;
    auto pathSecret = prepared.pathSecretFor(bobLeaf);
    ASSERT_TRUE(pathSecret);
    groupSecrets.pathSecret = PathSecret{pathSecret->second};
    Welcome welcome = Welcome::create(staged.secrets.welcomeSecret, info);
    welcome.addMember(bob.keyPackage, groupSecrets);
    Bytes welcomeWire = tlsEncode(MlsMessage{kProtocolVersionMls10, welcome});
    a = staged.reloaded();

    // Bob joins from the Welcome alone.
    MemberState b;
    {
        Welcome received = std::get<Welcome>(tlsDecode<MlsMessage>(welcomeWire).body);
        GroupSecrets secrets = received.decryptGroupSecrets(bob.keyPackage.ref(), bob.init.privateKey);
        GroupInfo joined = received.decryptGroupInfo(key_schedule::welcomeSecret(secrets.joinerSecret, {}));
        b.tree = tlsDecode<RatchetTree>(findExtension(joined.extensions, kExtensionRatchetTree)->data);
        validateRatchetTree(b.tree, joined.groupContext.groupId, &joined.groupContext.extensions,
                            [] { return std::uint64_t(1500); });
        ASSERT_EQ(b.tree.treeHash(), joined.groupContext.treeHash);
        ASSERT_TRUE(joined.verifySignature(b.tree.leafNode(joined.signer)->signatureKey));
        b.signaturePrivate = bob.signaturePrivate;
        b.context = joined.groupContext;
        b.keys = TreeKemPrivate(bobLeaf, bob.encryption.privateKey);
        std::uint32_t start =
            tree_math::commonAncestor(tree_math::leafToNode(bobLeaf), tree_math::leafToNode(joined.signer));
        b.keys.implantFrom(b.tree, joined.signer, start, secrets.pathSecret->pathSecret);
        ASSERT_TRUE(b.keys.consistentWith(b.tree));
        b.secrets = key_schedule::fromJoinerSecret(secrets.joinerSecret, {}, tlsEncode(b.context));
        ASSERT_TRUE(key_schedule::verifyConfirmationTag(b.secrets.confirmationKey, b.context.confirmedTranscriptHash,
                                                        joined.confirmationTag));
        b.interimTranscriptHash = transcript_hash::interim(b.context.confirmedTranscriptHash, joined.confirmationTag);
        b.messageKeys = SecretTree(b.tree.leafCount(), b.secrets.encryptionSecret);
        b = b.reloaded();
    }
    EXPECT_EQ(b.secrets.epochAuthenticator, a.secrets.epochAuthenticator);
    EXPECT_EQ(b.interimTranscriptHash, a.interimTranscriptHash);

    // Bob talks, Alice reads.
    {
        FramedContent content;
        content.groupId = b.context.groupId;
        content.epoch = b.context.epoch;
        content.sender = Sender::member(bobLeaf);
        content.authenticatedData = toBytes("room context");
        content.content = ApplicationData{toBytes("hi alice")};
        auto ac =
            AuthenticatedContent::sign(WireFormat::PrivateMessage, content, b.signaturePrivate, tlsEncode(b.context));
        Bytes wire = tlsEncode(
            MlsMessage{kProtocolVersionMls10, protectPrivate(ac, b.messageKeys, b.secrets.senderDataSecret, kPadding)});
        b = b.reloaded();

        auto message = std::get<PrivateMessage>(tlsDecode<MlsMessage>(wire).body);
        AuthenticatedContent opened = unprotectPrivate(message, a.messageKeys, a.secrets.senderDataSecret, a.context);
        verifyContentSignature(opened, a.tree.leafNode(opened.content.sender.index)->signatureKey, a.context);
        EXPECT_EQ(toString(std::get<ApplicationData>(opened.content.content).data), "hi alice");
        a = a.reloaded();
        EXPECT_THROW(unprotectPrivate(message, a.messageKeys, a.secrets.senderDataSecret, a.context), MlsError);
    }

    // Bob commits a fresh path; Alice processes it.
    {
        MemberState next = b;
        PreparedPath path = tree_kem::preparePath(next.tree, bobLeaf, *next.tree.leafNode(bobLeaf), b.context.groupId,
                                                  b.signaturePrivate);
        GroupContext bobProvisional = provisionalContext(next);
        Commit update;
        update.path = tree_kem::encryptPath(next.tree, path, tlsEncode(bobProvisional), {});
        AuthenticatedContent ac = signCommit(b, bobLeaf, update);
        next.keys = path.privateKeys;
        next.enterEpoch(ac, path.commitSecret, bobProvisional);
        ac.auth.confirmationTag =
            key_schedule::confirmationTag(next.secrets.confirmationKey, next.context.confirmedTranscriptHash);
        Bytes wire = tlsEncode(
            MlsMessage{kProtocolVersionMls10, protectPrivate(ac, b.messageKeys, b.secrets.senderDataSecret, kPadding)});
        b = next.reloaded();

        auto message = std::get<PrivateMessage>(tlsDecode<MlsMessage>(wire).body);
        AuthenticatedContent opened = unprotectPrivate(message, a.messageKeys, a.secrets.senderDataSecret, a.context);
        std::uint32_t sender = opened.content.sender.index;
        verifyContentSignature(opened, a.tree.leafNode(sender)->signatureKey, a.context);
        const UpdatePath& received = *std::get<Commit>(opened.content.content).path;
        LeafNodeCheck check;
        check.expectedSource = LeafNodeSource::Commit;
        check.groupId = a.context.groupId;
        check.leafIndex = sender;
        check.tree = &a.tree;
        check.replacing = sender;
        validateLeafNode(received.leafNode, check);
        MemberState processed = a;
        tree_kem::mergePath(processed.tree, sender, received);
        GroupContext aliceProvisional = provisionalContext(processed);
        DecryptedPath decrypted =
            tree_kem::decryptPath(processed.tree, processed.keys, sender, received, tlsEncode(aliceProvisional), {});
        processed.enterEpoch(opened, decrypted.commitSecret, aliceProvisional);
        a = processed.reloaded();
    }
    EXPECT_EQ(a.context, b.context);
    EXPECT_EQ(a.secrets.epochAuthenticator, b.secrets.epochAuthenticator);
    EXPECT_EQ(a.tree, b.tree);
    EXPECT_TRUE(a.keys.consistentWith(a.tree));
    EXPECT_EQ(a.context.epoch, 2u);
}

}  // namespace
}  // namespace tavik::mls
