#include "mls/crypto.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

#include <memory>
#include <string>

#include "mls/mls_error.h"

namespace tavik::mls::crypto {
namespace {

[[noreturn]] void fail(const char* what) { throw MlsError(MlsFault::Crypto, std::string("crypto failure: ") + what); }

struct PkeyFree {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct PkeyCtxFree {
    void operator()(EVP_PKEY_CTX* p) const { EVP_PKEY_CTX_free(p); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); }
};
struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* p) const { EVP_CIPHER_CTX_free(p); }
};
struct MacCtxFree {
    void operator()(EVP_MAC_CTX* p) const { EVP_MAC_CTX_free(p); }
};
struct KdfCtxFree {
    void operator()(EVP_KDF_CTX* p) const { EVP_KDF_CTX_free(p); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree>;

// Fetched once: fetching is costly and the fetched objects are shareable
// between threads.
const EVP_MD* sha256Md() {
    static EVP_MD* md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    if (md == nullptr) fail("SHA-256 unavailable");
    return md;
}
EVP_MAC* hmacAlgorithm() {
    static EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    if (mac == nullptr) fail("HMAC unavailable");
    return mac;
}
EVP_KDF* hkdfAlgorithm() {
    static EVP_KDF* kdf = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
    if (kdf == nullptr) fail("HKDF unavailable");
    return kdf;
}
const EVP_CIPHER* aesGcm() {
    static EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "AES-128-GCM", nullptr);
    if (cipher == nullptr) fail("AES-128-GCM unavailable");
    return cipher;
}

// OpenSSL wants non-null pointers even for empty inputs.
const unsigned char* ptr(ByteView v) {
    static const unsigned char kEmpty = 0;
    return v.empty() ? &kEmpty : v.data();
}

Pkey rawPrivate(int type, ByteView key) {
    Pkey pkey(EVP_PKEY_new_raw_private_key(type, nullptr, ptr(key), key.size()));
    if (!pkey) fail("invalid private key");
    return pkey;
}

Pkey rawPublic(int type, ByteView key) {
    return Pkey(EVP_PKEY_new_raw_public_key(type, nullptr, ptr(key), key.size()));
}

Bytes publicOf(EVP_PKEY* pkey, std::size_t size) {
    Bytes out(size);
    std::size_t len = out.size();
    if (EVP_PKEY_get_raw_public_key(pkey, out.data(), &len) != 1 || len != size) fail("public key unavailable");
    return out;
}

}  // namespace

Bytes sha256(ByteView data) {
    Bytes out(kHashSize);
    unsigned int len = 0;
    if (EVP_Digest(ptr(data), data.size(), out.data(), &len, sha256Md(), nullptr) != 1 || len != kHashSize)
        fail("digest");
    return out;
}

Bytes hmacSha256(ByteView key, ByteView data) {
    // An empty HMAC key equals a key of zero bytes by definition; use that form
    // since the library refuses zero-length keys.
    static const std::uint8_t kZeroKey[kHashSize] = {};
    ByteView effectiveKey = key.empty() ? ByteView(kZeroKey, kHashSize) : key;
    std::unique_ptr<EVP_MAC_CTX, MacCtxFree> ctx(EVP_MAC_CTX_new(hmacAlgorithm()));
    if (!ctx) fail("HMAC context");
    char digest[] = "SHA256";
    OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                           OSSL_PARAM_construct_end()};
    if (EVP_MAC_init(ctx.get(), effectiveKey.data(), effectiveKey.size(), params) != 1) fail("HMAC init");
    if (EVP_MAC_update(ctx.get(), ptr(data), data.size()) != 1) fail("HMAC update");
    Bytes out(kHashSize);
    std::size_t len = 0;
    if (EVP_MAC_final(ctx.get(), out.data(), &len, out.size()) != 1 || len != kHashSize) fail("HMAC final");
    return out;
}

Bytes hkdfExtract(ByteView salt, ByteView ikm) {
    // HKDF-Extract is HMAC keyed with the salt (RFC 5869, section 2.2).
    return hmacSha256(salt, ikm);
}

Bytes hkdfExpand(ByteView prk, ByteView info, std::size_t length) {
    if (length == 0) return {};
    if (length > 255 * kHashSize) fail("HKDF output too long");
    std::unique_ptr<EVP_KDF_CTX, KdfCtxFree> ctx(EVP_KDF_CTX_new(hkdfAlgorithm()));
    if (!ctx) fail("HKDF context");
    char digest[] = "SHA256";
    int mode = EVP_KDF_HKDF_MODE_EXPAND_ONLY;
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_int(OSSL_KDF_PARAM_MODE, &mode),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, const_cast<std::uint8_t*>(ptr(prk)), prk.size()),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, const_cast<std::uint8_t*>(ptr(info)), info.size()),
        OSSL_PARAM_construct_end()};
    Bytes out(length);
    if (EVP_KDF_derive(ctx.get(), out.data(), out.size(), params) != 1) fail("HKDF expand");
    return out;
}

Bytes aesGcmSeal(ByteView key, ByteView nonce, ByteView aad, ByteView plaintext) {
    if (key.size() != kAeadKeySize || nonce.size() != kAeadNonceSize) fail("AEAD key or nonce size");
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_EncryptInit_ex2(ctx.get(), aesGcm(), key.data(), nonce.data(), nullptr) != 1) fail("AEAD init");
    int len = 0;
    if (!aad.empty() && EVP_EncryptUpdate(ctx.get(), nullptr, &len, aad.data(), static_cast<int>(aad.size())) != 1)
        fail("AEAD aad");
    Bytes out(plaintext.size() + kAeadTagSize);
    int written = 0;
    if (!plaintext.empty()) {
        if (EVP_EncryptUpdate(ctx.get(), out.data(), &len, plaintext.data(), static_cast<int>(plaintext.size())) != 1)
            fail("AEAD encrypt");
        written = len;
    }
    if (EVP_EncryptFinal_ex(ctx.get(), out.data() + written, &len) != 1) fail("AEAD final");
    written += len;
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kAeadTagSize, out.data() + written) != 1) fail("AEAD tag");
    return out;
}

Bytes aesGcmOpen(ByteView key, ByteView nonce, ByteView aad, ByteView ciphertextAndTag) {
    if (key.size() != kAeadKeySize || nonce.size() != kAeadNonceSize) fail("AEAD key or nonce size");
    if (ciphertextAndTag.size() < kAeadTagSize)
        throw MlsError(MlsFault::Authentication, "ciphertext shorter than its tag");
    std::size_t bodySize = ciphertextAndTag.size() - kAeadTagSize;
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_DecryptInit_ex2(ctx.get(), aesGcm(), key.data(), nonce.data(), nullptr) != 1) fail("AEAD init");
    int len = 0;
    if (!aad.empty() && EVP_DecryptUpdate(ctx.get(), nullptr, &len, aad.data(), static_cast<int>(aad.size())) != 1)
        fail("AEAD aad");
    Bytes out(bodySize);
    int written = 0;
    if (bodySize > 0) {
        if (EVP_DecryptUpdate(ctx.get(), out.data(), &len, ciphertextAndTag.data(), static_cast<int>(bodySize)) != 1)
            fail("AEAD decrypt");
        written = len;
    }
    Bytes tag(ciphertextAndTag.begin() + static_cast<std::ptrdiff_t>(bodySize), ciphertextAndTag.end());
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kAeadTagSize, tag.data()) != 1) fail("AEAD set tag");
    std::uint8_t scratch[16];
    if (EVP_DecryptFinal_ex(ctx.get(), bodySize > 0 ? out.data() + written : scratch, &len) != 1) {
        throw MlsError(MlsFault::Authentication, "AEAD tag does not verify");
    }
    return out;
}

Bytes randomBytes(std::size_t size) {
    Bytes out(size);
    if (size > 0 && RAND_bytes(out.data(), static_cast<int>(size)) != 1) fail("random source");
    return out;
}

Bytes x25519PublicKey(ByteView privateKey) {
    if (privateKey.size() != kX25519KeySize) fail("X25519 private key size");
    Pkey pkey = rawPrivate(EVP_PKEY_X25519, privateKey);
    return publicOf(pkey.get(), kX25519KeySize);
}

X25519Agreement x25519Agree(ByteView privateKey, ByteView peerPublicKey) {
    if (privateKey.size() != kX25519KeySize) fail("X25519 private key size");
    if (peerPublicKey.size() != kX25519KeySize) fail("X25519 public key size");
    Pkey mine = rawPrivate(EVP_PKEY_X25519, privateKey);
    Pkey peer = rawPublic(EVP_PKEY_X25519, peerPublicKey);
    if (!peer) fail("invalid X25519 public key");
    PkeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, mine.get(), nullptr));
    if (!ctx || EVP_PKEY_derive_init(ctx.get()) != 1 || EVP_PKEY_derive_set_peer(ctx.get(), peer.get()) != 1)
        fail("X25519 setup");
    Bytes out(kX25519KeySize);
    std::size_t len = out.size();
    if (EVP_PKEY_derive(ctx.get(), out.data(), &len) != 1 || len != kX25519KeySize) fail("X25519 derive");
    // A low-order peer key gives an all-zero secret; RFC 9180 requires refusing it.
    static const std::uint8_t kZero[kX25519KeySize] = {};
    if (constantTimeEqual(out, ByteView(kZero, kX25519KeySize))) fail("X25519 shared secret is zero");
    return {std::move(out), publicOf(mine.get(), kX25519KeySize)};
}

Bytes x25519SharedSecret(ByteView privateKey, ByteView peerPublicKey) {
    return x25519Agree(privateKey, peerPublicKey).sharedSecret;
}

Bytes ed25519PublicKey(ByteView seed) {
    if (seed.size() != kEd25519KeySize) fail("Ed25519 seed size");
    Pkey pkey = rawPrivate(EVP_PKEY_ED25519, seed);
    return publicOf(pkey.get(), kEd25519KeySize);
}

Bytes ed25519Sign(ByteView seed, ByteView message) {
    if (seed.size() != kEd25519KeySize) fail("Ed25519 seed size");
    Pkey pkey = rawPrivate(EVP_PKEY_ED25519, seed);
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestSignInit_ex(ctx.get(), nullptr, nullptr, nullptr, nullptr, pkey.get(), nullptr) != 1)
        fail("Ed25519 init");
    Bytes out(kEd25519SignatureSize);
    std::size_t len = out.size();
    if (EVP_DigestSign(ctx.get(), out.data(), &len, ptr(message), message.size()) != 1 || len != kEd25519SignatureSize)
        fail("Ed25519 sign");
    return out;
}

bool ed25519Verify(ByteView publicKey, ByteView message, ByteView signature) {
    if (publicKey.size() != kEd25519KeySize || signature.size() != kEd25519SignatureSize) return false;
    Pkey pkey = rawPublic(EVP_PKEY_ED25519, publicKey);
    if (!pkey) return false;
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestVerifyInit_ex(ctx.get(), nullptr, nullptr, nullptr, nullptr, pkey.get(), nullptr) != 1)
        fail("Ed25519 init");
    return EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), ptr(message), message.size()) == 1;
}

}  // namespace tavik::mls::crypto
