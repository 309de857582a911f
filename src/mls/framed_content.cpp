#include "mls/framed_content.h"

#include <string>

#include "mls/cipher_suite.h"

namespace tavik::mls {

void Sender::encode(TlsWriter& w) const {
    w.u8(static_cast<std::uint8_t>(type));
    if (type == SenderType::Member || type == SenderType::External) w.u32(index);
}

Sender Sender::decode(TlsReader& r) {
    Sender s;
    std::uint8_t type = r.u8();
    if (type < 1 || type > 4) throw MlsError(MlsFault::Malformed, "unknown sender type " + std::to_string(type));
    s.type = static_cast<SenderType>(type);
    if (s.type == SenderType::Member || s.type == SenderType::External) s.index = r.u32();
    return s;
}

ContentType decodeContentType(std::uint8_t value) {
    if (value < 1 || value > 3) throw MlsError(MlsFault::Malformed, "unknown content type " + std::to_string(value));
    return static_cast<ContentType>(value);
}

void FramedContent::encodeBody(TlsWriter& w) const {
    if (const auto* app = std::get_if<ApplicationData>(&content)) {
        w.opaque(app->data);
    } else if (const auto* proposal = std::get_if<Proposal>(&content)) {
        proposal->encode(w);
    } else {
        std::get<Commit>(content).encode(w);
    }
}

std::variant<ApplicationData, Proposal, Commit> FramedContent::decodeBody(TlsReader& r, ContentType type) {
    switch (type) {
        case ContentType::Application:
            return ApplicationData{r.opaque()};
        case ContentType::Proposal:
            return Proposal::decode(r);
        case ContentType::Commit:
            return Commit::decode(r);
    }
    throw MlsError(MlsFault::Malformed, "unknown content type");
}

void FramedContent::encode(TlsWriter& w) const {
    w.opaque(groupId);
    w.u64(epoch);
    sender.encode(w);
    w.opaque(authenticatedData);
    w.u8(static_cast<std::uint8_t>(contentType()));
    encodeBody(w);
}

FramedContent FramedContent::decode(TlsReader& r) {
    FramedContent c;
    c.groupId = r.opaque();
    c.epoch = r.u64();
    c.sender = Sender::decode(r);
    c.authenticatedData = r.opaque();
    c.content = decodeBody(r, decodeContentType(r.u8()));
    return c;
}

void FramedContentAuthData::encode(TlsWriter& w, ContentType type) const {
    w.opaque(signature);
    if (type == ContentType::Commit) w.opaque(confirmationTag);
}

FramedContentAuthData FramedContentAuthData::decode(TlsReader& r, ContentType type) {
    FramedContentAuthData a;
    a.signature = r.opaque();
    if (type == ContentType::Commit) a.confirmationTag = r.opaque();
    return a;
}

Bytes AuthenticatedContent::toBeSigned(ByteView groupContext) const {
    TlsWriter w;
    w.u16(kProtocolVersionMls10);
    w.u16(static_cast<std::uint16_t>(wireFormat));
    content.encode(w);
    if (content.sender.type == SenderType::Member || content.sender.type == SenderType::NewMemberCommit)
        w.raw(groupContext);
    return std::move(w).bytes();
}

Bytes AuthenticatedContent::toBeMaced(ByteView groupContext) const {
    TlsWriter w;
    w.raw(toBeSigned(groupContext));
    auth.encode(w, content.contentType());
    return std::move(w).bytes();
}

AuthenticatedContent AuthenticatedContent::sign(WireFormat wireFormat, FramedContent content,
                                                ByteView signaturePrivateKey, ByteView groupContext) {
    AuthenticatedContent ac;
    ac.wireFormat = wireFormat;
    ac.content = std::move(content);
    ac.auth.signature = signWithLabel(signaturePrivateKey, "FramedContentTBS", ac.toBeSigned(groupContext));
    return ac;
}

bool AuthenticatedContent::verifySignature(ByteView signaturePublicKey, ByteView groupContext) const {
    return verifyWithLabel(signaturePublicKey, "FramedContentTBS", toBeSigned(groupContext), auth.signature);
}

void AuthenticatedContent::encode(TlsWriter& w) const {
    w.u16(static_cast<std::uint16_t>(wireFormat));
    content.encode(w);
    auth.encode(w, content.contentType());
}

AuthenticatedContent AuthenticatedContent::decode(TlsReader& r) {
    AuthenticatedContent ac;
    std::uint16_t wire = r.u16();
    if (wire != 1 && wire != 2)
        throw MlsError(MlsFault::Malformed, "authenticated content of wire format " + std::to_string(wire));
    ac.wireFormat = static_cast<WireFormat>(wire);
    ac.content = FramedContent::decode(r);
    ac.auth = FramedContentAuthData::decode(r, ac.content.contentType());
    return ac;
}

}  // namespace tavik::mls
