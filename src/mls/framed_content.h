#pragma once

#include <cstdint>
#include <variant>

#include "mls/bytes.h"
#include "mls/commit.h"
#include "mls/proposal.h"
#include "mls/tls_codec.h"

namespace tavik::mls {

enum class WireFormat : std::uint16_t {
    PublicMessage = 1,
    PrivateMessage = 2,
    Welcome = 3,
    GroupInfo = 4,
    KeyPackage = 5,
};

enum class SenderType : std::uint8_t { Member = 1, External = 2, NewMemberProposal = 3, NewMemberCommit = 4 };

struct Sender {
    SenderType type = SenderType::Member;
    std::uint32_t index = 0;  // leaf_index for members, sender_index for external senders

    static Sender member(std::uint32_t leafIndex) { return {SenderType::Member, leafIndex}; }

    void encode(TlsWriter& w) const;
    static Sender decode(TlsReader& r);
    bool operator==(const Sender&) const = default;
};

enum class ContentType : std::uint8_t { Application = 1, Proposal = 2, Commit = 3 };

ContentType decodeContentType(std::uint8_t value);

struct ApplicationData {
    Bytes data;
    bool operator==(const ApplicationData&) const = default;
};

// RFC 9420 section 6.
struct FramedContent {
    Bytes groupId;
    std::uint64_t epoch = 0;
    Sender sender;
    Bytes authenticatedData;
    std::variant<ApplicationData, Proposal, Commit> content;

    ContentType contentType() const { return static_cast<ContentType>(content.index() + 1); }

    // The content_type-selected body alone, as PrivateMessageContent carries it.
    void encodeBody(TlsWriter& w) const;
    static std::variant<ApplicationData, Proposal, Commit> decodeBody(TlsReader& r, ContentType type);

    void encode(TlsWriter& w) const;
    static FramedContent decode(TlsReader& r);
    bool operator==(const FramedContent&) const = default;
};

struct FramedContentAuthData {
    Bytes signature;
    Bytes confirmationTag;  // commits only

    void encode(TlsWriter& w, ContentType type) const;
    static FramedContentAuthData decode(TlsReader& r, ContentType type);
    bool operator==(const FramedContentAuthData&) const = default;
};

struct AuthenticatedContent {
    WireFormat wireFormat = WireFormat::PublicMessage;
    FramedContent content;
    FramedContentAuthData auth;

    // Signs `content` as FramedContentTBS. `groupContext` is the encoded
    // GroupContext of the epoch, bound in for member and new-member-commit
    // senders. A commit's confirmation tag is set afterwards by the caller.
    static AuthenticatedContent sign(WireFormat wireFormat, FramedContent content, ByteView signaturePrivateKey,
                                     ByteView groupContext);
    bool verifySignature(ByteView signaturePublicKey, ByteView groupContext) const;

    Bytes toBeSigned(ByteView groupContext) const;  // FramedContentTBS
    Bytes toBeMaced(ByteView groupContext) const;   // AuthenticatedContentTBM

    void encode(TlsWriter& w) const;
    static AuthenticatedContent decode(TlsReader& r);
    bool operator==(const AuthenticatedContent&) const = default;
};

}  // namespace tavik::mls
