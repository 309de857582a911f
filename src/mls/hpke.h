#pragma once

#include <cstdint>

#include "mls/bytes.h"

// HPKE (RFC 9180) in base mode with DHKEM(X25519, HKDF-SHA256), HKDF-SHA256
// and AES-128-GCM: the one HPKE configuration of cipher suite 1.
namespace tavik::mls::hpke {

struct KeyPair {
    Bytes privateKey;
    Bytes publicKey;
};

KeyPair deriveKeyPair(ByteView ikm);
KeyPair generateKeyPair();

class Context {
public:
    Context(Bytes key, Bytes baseNonce, Bytes exporterSecret);

    Bytes seal(ByteView aad, ByteView plaintext);
    // Throws MlsError(Authentication) when the ciphertext does not open.
    Bytes open(ByteView aad, ByteView ciphertext);
    Bytes exportSecret(ByteView exporterContext, std::size_t length) const;

    const Bytes& key() const { return key_; }
    const Bytes& baseNonce() const { return baseNonce_; }
    const Bytes& exporterSecret() const { return exporterSecret_; }

private:
    Bytes nextNonce();
    Bytes key_;
    Bytes baseNonce_;
    Bytes exporterSecret_;
    std::uint64_t sequence_ = 0;
};

struct SenderSetup {
    Bytes enc;
    Context context;
};

// `ephemeral` fixes the ephemeral key pair (known-answer tests only); without
// it a fresh one is drawn from the secure random source.
SenderSetup setupBaseSender(ByteView recipientPublicKey, ByteView info, const KeyPair* ephemeral = nullptr);
Context setupBaseReceiver(ByteView enc, ByteView recipientPrivateKey, ByteView info);

struct Sealed {
    Bytes enc;
    Bytes ciphertext;
};

Sealed sealBase(ByteView recipientPublicKey, ByteView info, ByteView aad, ByteView plaintext);
Bytes openBase(ByteView enc, ByteView recipientPrivateKey, ByteView info, ByteView aad, ByteView ciphertext);

}  // namespace tavik::mls::hpke
