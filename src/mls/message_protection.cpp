#include "mls/message_protection.h"

#include <algorithm>
#include <string>

#include "mls/cipher_suite.h"
#include "mls/crypto.h"

namespace tavik::mls {
namespace {

void checkGroupAndEpoch(ByteView groupId, std::uint64_t epoch, const GroupContext& context) {
    if (!constantTimeEqual(groupId, context.groupId)) throw MlsError(MlsFault::WrongGroup, "message for another group");
    if (epoch != context.epoch) {
        throw MlsError(MlsFault::WrongEpoch, "message of epoch " + std::to_string(epoch) + ", group is in epoch " +
                                                 std::to_string(context.epoch));
    }
}

Bytes senderDataAad(ByteView groupId, std::uint64_t epoch, ContentType type) {
    TlsWriter w;
    w.opaque(groupId);
    w.u64(epoch);
    w.u8(static_cast<std::uint8_t>(type));
    return std::move(w).bytes();
}

Bytes contentAad(const PrivateMessage& m) {
    TlsWriter w;
    w.opaque(m.groupId);
    w.u64(m.epoch);
    w.u8(static_cast<std::uint8_t>(m.contentType));
    w.opaque(m.authenticatedData);
    return std::move(w).bytes();
}

Bytes guardedNonce(const Bytes& nonce, ByteView reuseGuard) {
    Bytes out = nonce;
    for (std::size_t i = 0; i < 4; ++i) out[i] ^= reuseGuard[i];
    return out;
}

RatchetKind kindOf(ContentType type) {
    return type == ContentType::Application ? RatchetKind::Application : RatchetKind::Handshake;
}

}  // namespace

SenderDataKey senderDataKey(ByteView senderDataSecret, ByteView ciphertext) {
    ByteView sample = ciphertext.first(std::min(ciphertext.size(), kHashLength));
    return {expandWithLabel(senderDataSecret, "key", sample, kKeyLength),
            expandWithLabel(senderDataSecret, "nonce", sample, kNonceLength)};
}

PublicMessage protectPublic(const AuthenticatedContent& content, ByteView membershipKey, const GroupContext& context) {
    if (content.wireFormat != WireFormat::PublicMessage)
        throw MlsError(MlsFault::Invalid, "content was signed for another wire format");
    if (content.content.contentType() == ContentType::Application) {
        throw MlsError(MlsFault::Invalid, "application data must be sent as a PrivateMessage");
    }
    PublicMessage m;
    m.content = content.content;
    m.auth = content.auth;
    if (content.content.sender.type == SenderType::Member)
        m.membershipTag = mac(membershipKey, content.toBeMaced(tlsEncode(context)));
    return m;
}

AuthenticatedContent unprotectPublic(const PublicMessage& message, ByteView membershipKey,
                                     const GroupContext& context) {
    checkGroupAndEpoch(message.content.groupId, message.content.epoch, context);
    if (message.content.contentType() == ContentType::Application) {
        throw MlsError(MlsFault::Invalid, "application data arrived as a PublicMessage");
    }
    AuthenticatedContent content{WireFormat::PublicMessage, message.content, message.auth};
    if (message.content.sender.type == SenderType::Member &&
        !verifyMac(membershipKey, content.toBeMaced(tlsEncode(context)), message.membershipTag)) {
        throw MlsError(MlsFault::Authentication, "membership tag does not verify");
    }
    return content;
}

PrivateMessage protectPrivate(const AuthenticatedContent& content, SecretTree& secrets, ByteView senderDataSecret,
                              std::size_t paddingBlock) {
    const FramedContent& framed = content.content;
    if (content.wireFormat != WireFormat::PrivateMessage)
        throw MlsError(MlsFault::Invalid, "content was signed for another wire format");
    if (framed.sender.type != SenderType::Member)
        throw MlsError(MlsFault::Invalid, "only members send PrivateMessages");

    PrivateMessage m;
    m.groupId = framed.groupId;
    m.epoch = framed.epoch;
    m.contentType = framed.contentType();
    m.authenticatedData = framed.authenticatedData;

    TlsWriter plaintext;
    framed.encodeBody(plaintext);
    content.auth.encode(plaintext, m.contentType);
    if (paddingBlock > 0) {
        std::size_t total = plaintext.bytes().size() + crypto::kAeadTagSize;
        std::size_t padding = (paddingBlock - total % paddingBlock) % paddingBlock;
        plaintext.raw(Bytes(padding, 0));
    }

    RatchetKey key = secrets.nextSendingKey(framed.sender.index, kindOf(m.contentType));
    Bytes reuseGuard = crypto::randomBytes(4);
    m.ciphertext = crypto::aesGcmSeal(key.key, guardedNonce(key.nonce, reuseGuard), contentAad(m), plaintext.bytes());

    SenderData senderData{framed.sender.index, key.generation, reuseGuard};
    SenderDataKey sdk = senderDataKey(senderDataSecret, m.ciphertext);
    m.encryptedSenderData =
        crypto::aesGcmSeal(sdk.key, sdk.nonce, senderDataAad(m.groupId, m.epoch, m.contentType), tlsEncode(senderData));
    return m;
}

AuthenticatedContent unprotectPrivate(const PrivateMessage& message, SecretTree& secrets, ByteView senderDataSecret,
                                      const GroupContext& context) {
    checkGroupAndEpoch(message.groupId, message.epoch, context);
    SenderDataKey sdk = senderDataKey(senderDataSecret, message.ciphertext);
    Bytes senderDataBytes =
        crypto::aesGcmOpen(sdk.key, sdk.nonce, senderDataAad(message.groupId, message.epoch, message.contentType),
                           message.encryptedSenderData);
    SenderData senderData = tlsDecode<SenderData>(senderDataBytes);
    if (senderData.leafIndex >= secrets.leafCount()) throw MlsError(MlsFault::Invalid, "sender leaf outside the group");

    SecretTree attempt = secrets;
    RatchetKey key = attempt.receivingKey(senderData.leafIndex, kindOf(message.contentType), senderData.generation);
    Bytes plaintext = crypto::aesGcmOpen(key.key, guardedNonce(key.nonce, senderData.reuseGuard), contentAad(message),
                                         message.ciphertext);

    TlsReader r(plaintext);
    AuthenticatedContent content;
    content.wireFormat = WireFormat::PrivateMessage;
    content.content.groupId = message.groupId;
    content.content.epoch = message.epoch;
    content.content.sender = Sender::member(senderData.leafIndex);
    content.content.authenticatedData = message.authenticatedData;
    content.content.content = FramedContent::decodeBody(r, message.contentType);
    content.auth = FramedContentAuthData::decode(r, message.contentType);
    ByteView padding = r.rest();
    if (std::any_of(padding.begin(), padding.end(), [](std::uint8_t b) { return b != 0; })) {
        throw MlsError(MlsFault::Malformed, "padding holds non-zero bytes");
    }
    wipe(plaintext);
    secrets = std::move(attempt);
    return content;
}

void verifyContentSignature(const AuthenticatedContent& content, ByteView signaturePublicKey,
                            const GroupContext& context) {
    if (content.content.contentType() == ContentType::Commit && content.auth.confirmationTag.empty()) {
        throw MlsError(MlsFault::Invalid, "commit without confirmation tag");
    }
    if (!content.verifySignature(signaturePublicKey, tlsEncode(context))) {
        throw MlsError(MlsFault::Authentication, "message signature does not verify");
    }
}

}  // namespace tavik::mls
