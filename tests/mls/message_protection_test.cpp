#include <gtest/gtest.h>

#include "fault_of.h"
#include "mls/crypto.h"
#include "mls/message_protection.h"
#include "mls/mls_message.h"
#include "support/mls_vectors.h"

namespace tavik::mls {
namespace {

using test::faultOf;
using test::hexField;

constexpr std::uint32_t kSender = 1;

// The vector's fixed inputs: a two-member group and member 1 as sender.
struct ProtectionFixture {
    GroupContext context;
    Bytes signaturePriv;
    Bytes signaturePub;
    Bytes encryptionSecret;
    Bytes senderDataSecret;
    Bytes membershipKey;

    explicit ProtectionFixture(const nlohmann::json& v) {
        context.groupId = hexField(v, "group_id");
        context.epoch = v.at("epoch").get<std::uint64_t>();
        context.treeHash = hexField(v, "tree_hash");
        context.confirmedTranscriptHash = hexField(v, "confirmed_transcript_hash");
        signaturePriv = hexField(v, "signature_priv");
        signaturePub = hexField(v, "signature_pub");
        encryptionSecret = hexField(v, "encryption_secret");
        senderDataSecret = hexField(v, "sender_data_secret");
        membershipKey = hexField(v, "membership_key");
    }

    SecretTree secrets() const { return SecretTree(2, encryptionSecret); }

    AuthenticatedContent sign(WireFormat wire, std::variant<ApplicationData, Proposal, Commit> body,
                              const Bytes& tag) const {
        FramedContent content;
        content.groupId = context.groupId;
        content.epoch = context.epoch;
        content.sender = Sender::member(kSender);
        content.content = std::move(body);
        AuthenticatedContent ac =
            AuthenticatedContent::sign(wire, std::move(content), signaturePriv, tlsEncode(context));
        if (ac.content.contentType() == ContentType::Commit) ac.auth.confirmationTag = tag;
        return ac;
    }

    FramedContent openPublic(const Bytes& encoded) const {
        auto message = tlsDecode<MlsMessage>(encoded);
        AuthenticatedContent ac = unprotectPublic(std::get<PublicMessage>(message.body), membershipKey, context);
        verifyContentSignature(ac, signaturePub, context);
        return ac.content;
    }

    FramedContent openPrivate(const Bytes& encoded, SecretTree& tree) const {
        auto message = tlsDecode<MlsMessage>(encoded);
        AuthenticatedContent ac =
            unprotectPrivate(std::get<PrivateMessage>(message.body), tree, senderDataSecret, context);
        EXPECT_EQ(ac.content.sender, Sender::member(kSender));
        verifyContentSignature(ac, signaturePub, context);
        return ac.content;
    }

    Bytes wrapPublic(const PublicMessage& m) const { return tlsEncode(MlsMessage{kProtocolVersionMls10, m}); }
    Bytes wrapPrivate(const PrivateMessage& m) const { return tlsEncode(MlsMessage{kProtocolVersionMls10, m}); }
};

class MessageProtectionVectors : public ::testing::TestWithParam<int> {};

TEST_P(MessageProtectionVectors, UnprotectsTheVectorAndRoundTripsFreshMessages) {
    const auto& v = test::vectorAt("message-protection.json", GetParam());
    ProtectionFixture f(v);
    ASSERT_EQ(crypto::ed25519PublicKey(f.signaturePriv), f.signaturePub);

    Proposal proposal = tlsDecode<Proposal>(hexField(v, "proposal"));
    Commit commit = tlsDecode<Commit>(hexField(v, "commit"));
    ApplicationData application{hexField(v, "application")};

    // The vector's own messages; each was made from a fresh secret tree, so
    // each opens with one.
    EXPECT_EQ(std::get<Proposal>(f.openPublic(hexField(v, "proposal_pub")).content), proposal);
    EXPECT_EQ(std::get<Commit>(f.openPublic(hexField(v, "commit_pub")).content), commit);
    SecretTree r1 = f.secrets(), r2 = f.secrets(), r3 = f.secrets();
    EXPECT_EQ(std::get<Proposal>(f.openPrivate(hexField(v, "proposal_priv"), r1).content), proposal);
    EXPECT_EQ(std::get<Commit>(f.openPrivate(hexField(v, "commit_priv"), r2).content), commit);
    EXPECT_EQ(std::get<ApplicationData>(f.openPrivate(hexField(v, "application_priv"), r3).content), application);

    // Fresh messages from a sender's secret tree open with a receiver's.
    auto commitMessage = tlsDecode<MlsMessage>(hexField(v, "commit_pub"));
    Bytes tag = std::get<PublicMessage>(commitMessage.body).auth.confirmationTag;
    SecretTree sender = f.secrets();
    SecretTree fresh = f.secrets();
    for (std::size_t padding : {std::size_t(0), std::size_t(256)}) {
        for (const auto& body :
             std::vector<std::variant<ApplicationData, Proposal, Commit>>{proposal, commit, application}) {
            auto ac = f.sign(WireFormat::PrivateMessage, body, tag);
            PrivateMessage m = protectPrivate(ac, sender, f.senderDataSecret, padding);
            if (padding != 0) {
                EXPECT_EQ(m.ciphertext.size() % padding, 0u);
            }
            EXPECT_EQ(f.openPrivate(f.wrapPrivate(m), fresh).content, body);
        }
    }
    for (const auto& body : std::vector<std::variant<ApplicationData, Proposal, Commit>>{proposal, commit}) {
        auto ac = f.sign(WireFormat::PublicMessage, body, tag);
        EXPECT_EQ(f.openPublic(f.wrapPublic(protectPublic(ac, f.membershipKey, f.context))).content, body);
    }
    EXPECT_THROW(protectPublic(f.sign(WireFormat::PublicMessage, application, tag), f.membershipKey, f.context),
                 MlsError);
}

INSTANTIATE_TEST_SUITE_P(Vectors, MessageProtectionVectors,
                         ::testing::ValuesIn(test::vectorCases("message-protection.json")));

class MessageProtectionRejection : public ::testing::Test {
protected:
    MessageProtectionRejection() : f(test::vectorAt("message-protection.json", 0)) {}

    PrivateMessage sealApplication(const std::string& text, SecretTree& sender) {
        auto ac = f.sign(WireFormat::PrivateMessage, ApplicationData{toBytes(text)}, {});
        ac.content.authenticatedData = toBytes("room context");
        ac = AuthenticatedContent::sign(WireFormat::PrivateMessage, ac.content, f.signaturePriv, tlsEncode(f.context));
        return protectPrivate(ac, sender, f.senderDataSecret, 0);
    }

    ProtectionFixture f;
};

TEST_F(MessageProtectionRejection, FlippedSignatureBitWrongEpochWrongAadAndTruncation) {
    SecretTree sender = f.secrets();
    PrivateMessage m = sealApplication("hello", sender);

    // A flipped bit in the signature: the content opens, the signature does not verify.
    {
        auto ac = f.sign(WireFormat::PublicMessage, Proposal{RemoveProposal{0}}, {});
        ac.auth.signature[7] ^= 0x01;
        PublicMessage pm = protectPublic(ac, f.membershipKey, f.context);
        AuthenticatedContent opened = unprotectPublic(pm, f.membershipKey, f.context);
        EXPECT_EQ(faultOf([&] { verifyContentSignature(opened, f.signaturePub, f.context); }),
                  MlsFault::Authentication);
    }
    // Wrong epoch.
    {
        SecretTree receiver = f.secrets();
        GroupContext later = f.context;
        later.epoch += 1;
        EXPECT_EQ(faultOf([&] { unprotectPrivate(m, receiver, f.senderDataSecret, later); }), MlsFault::WrongEpoch);
    }
    // Authenticated data altered in transit.
    {
        SecretTree receiver = f.secrets();
        PrivateMessage altered = m;
        altered.authenticatedData = toBytes("other context");
        EXPECT_EQ(faultOf([&] { unprotectPrivate(altered, receiver, f.senderDataSecret, f.context); }),
                  MlsFault::Authentication);
        // The failed attempt burned no key: the genuine message still opens.
        EXPECT_EQ(
            std::get<ApplicationData>(unprotectPrivate(m, receiver, f.senderDataSecret, f.context).content.content)
                .data,
            toBytes("hello"));
    }
    // Truncated on the wire.
    {
        Bytes wire = f.wrapPrivate(m);
        for (std::size_t cut : {std::size_t(1), std::size_t(17), wire.size() / 2}) {
            Bytes shorter(wire.begin(), wire.end() - static_cast<std::ptrdiff_t>(cut));
            EXPECT_EQ(faultOf([&] { tlsDecode<MlsMessage>(shorter); }), MlsFault::Malformed) << cut;
        }
    }
    // A replayed message finds its key deleted.
    {
        SecretTree receiver = f.secrets();
        unprotectPrivate(m, receiver, f.senderDataSecret, f.context);
        EXPECT_EQ(faultOf([&] { unprotectPrivate(m, receiver, f.senderDataSecret, f.context); }),
                  MlsFault::KeyUnavailable);
    }
    // A public message whose membership tag was made with another key.
    {
        auto ac = f.sign(WireFormat::PublicMessage, Proposal{RemoveProposal{0}}, {});
        PublicMessage pm = protectPublic(ac, Bytes(32, 1), f.context);
        EXPECT_EQ(faultOf([&] { unprotectPublic(pm, f.membershipKey, f.context); }), MlsFault::Authentication);
    }
}

}  // namespace
}  // namespace tavik::mls
