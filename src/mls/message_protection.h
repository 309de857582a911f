#pragma once

#include <cstddef>

#include "mls/bytes.h"
#include "mls/framed_content.h"
#include "mls/group_context.h"
#include "mls/private_message.h"
#include "mls/public_message.h"
#include "mls/secret_tree.h"

// Turning AuthenticatedContent into PublicMessage or PrivateMessage and back
// (RFC 9420 sections 6.2 and 6.3). Unprotecting checks group, epoch, the
// membership tag or the AEAD, and the padding; the sender's signature needs
// the sender's key from the ratchet tree and is checked with
// verifyContentSignature.
namespace tavik::mls {

struct SenderDataKey {
    Bytes key;
    Bytes nonce;
};

// Key and nonce that protect SenderData, from a sample of the ciphertext.
SenderDataKey senderDataKey(ByteView senderDataSecret, ByteView ciphertext);

// Application data never travels as a PublicMessage: both directions refuse it.
PublicMessage protectPublic(const AuthenticatedContent& content, ByteView membershipKey, const GroupContext& context);
AuthenticatedContent unprotectPublic(const PublicMessage& message, ByteView membershipKey, const GroupContext& context);

// Takes the next key of the sender's ratchet. Content plus auth plus the AEAD
// tag is padded with zeros to a multiple of `paddingBlock` (0: no padding).
PrivateMessage protectPrivate(const AuthenticatedContent& content, SecretTree& secrets, ByteView senderDataSecret,
                              std::size_t paddingBlock);
// The secret tree changes only when the message opens: a forged or damaged
// message burns no key. The sender's leaf is only checked against the size
// of the tree; the caller looks it up in the ratchet tree (an occupied leaf
// is required, and its signature key is needed next anyway).
AuthenticatedContent unprotectPrivate(const PrivateMessage& message, SecretTree& secrets, ByteView senderDataSecret,
                                      const GroupContext& context);

// Throws MlsError(Authentication) when the signature does not verify, and
// MlsError(Invalid) for a commit without confirmation tag.
void verifyContentSignature(const AuthenticatedContent& content, ByteView signaturePublicKey,
                            const GroupContext& context);

}  // namespace tavik::mls
