#pragma once

#include <cstddef>

#include "mls/bytes.h"

// The primitives of cipher suite 1 (SHA-256, HMAC, HKDF, AES-128-GCM, X25519,
// Ed25519) on OpenSSL 3 EVP. Failures of the library throw MlsError(Crypto);
// a tag or signature that does not verify is reported as such, never thrown
// as a library failure.
namespace tavik::mls::crypto {

constexpr std::size_t kHashSize = 32;
constexpr std::size_t kAeadKeySize = 16;
constexpr std::size_t kAeadNonceSize = 12;
constexpr std::size_t kAeadTagSize = 16;
constexpr std::size_t kX25519KeySize = 32;
constexpr std::size_t kEd25519KeySize = 32;
constexpr std::size_t kEd25519SignatureSize = 64;

Bytes sha256(ByteView data);
Bytes hmacSha256(ByteView key, ByteView data);
Bytes hkdfExtract(ByteView salt, ByteView ikm);
Bytes hkdfExpand(ByteView prk, ByteView info, std::size_t length);

// Returns ciphertext followed by the 16-byte tag.
Bytes aesGcmSeal(ByteView key, ByteView nonce, ByteView aad, ByteView plaintext);
// Throws MlsError(Authentication) when the tag does not verify.
Bytes aesGcmOpen(ByteView key, ByteView nonce, ByteView aad, ByteView ciphertextAndTag);

Bytes randomBytes(std::size_t size);

Bytes x25519PublicKey(ByteView privateKey);

struct X25519Agreement {
    Bytes sharedSecret;
    Bytes ownPublicKey;  // comes free with the private key, saving a scalar multiplication
};
// Throws MlsError(Crypto) for a malformed peer key or an all-zero result.
X25519Agreement x25519Agree(ByteView privateKey, ByteView peerPublicKey);
Bytes x25519SharedSecret(ByteView privateKey, ByteView peerPublicKey);

Bytes ed25519PublicKey(ByteView seed);
Bytes ed25519Sign(ByteView seed, ByteView message);
bool ed25519Verify(ByteView publicKey, ByteView message, ByteView signature);

}  // namespace tavik::mls::crypto
