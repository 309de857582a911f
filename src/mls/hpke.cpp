#include "mls/hpke.h"

#include <string_view>

#include "mls/crypto.h"
#include "mls/mls_error.h"

namespace tavik::mls::hpke {
namespace {

constexpr std::uint16_t kKemId = 0x0020;
constexpr std::uint16_t kKdfId = 0x0001;
constexpr std::uint16_t kAeadId = 0x0001;
constexpr std::uint8_t kModeBase = 0x00;

void putU16(Bytes& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

void append(Bytes& out, ByteView v) { out.insert(out.end(), v.begin(), v.end()); }
void append(Bytes& out, std::string_view v) { out.insert(out.end(), v.begin(), v.end()); }

Bytes kemSuiteId() {
    Bytes id = toBytes("KEM");
    putU16(id, kKemId);
    return id;
}

Bytes hpkeSuiteId() {
    Bytes id = toBytes("HPKE");
    putU16(id, kKemId);
    putU16(id, kKdfId);
    putU16(id, kAeadId);
    return id;
}

Bytes labeledExtract(const Bytes& suiteId, ByteView salt, std::string_view label, ByteView ikm) {
    Bytes input = toBytes("HPKE-v1");
    append(input, suiteId);
    append(input, label);
    append(input, ikm);
    return crypto::hkdfExtract(salt, input);
}

Bytes labeledExpand(const Bytes& suiteId, ByteView prk, std::string_view label, ByteView info, std::size_t length) {
    Bytes labeledInfo;
    putU16(labeledInfo, static_cast<std::uint16_t>(length));
    append(labeledInfo, std::string_view("HPKE-v1"));
    append(labeledInfo, suiteId);
    append(labeledInfo, label);
    append(labeledInfo, info);
    return crypto::hkdfExpand(prk, labeledInfo, length);
}

Bytes extractAndExpand(ByteView dh, ByteView kemContext) {
    Bytes suite = kemSuiteId();
    Bytes eaePrk = labeledExtract(suite, {}, "eae_prk", dh);
    return labeledExpand(suite, eaePrk, "shared_secret", kemContext, crypto::kHashSize);
}

Context keySchedule(ByteView sharedSecret, ByteView info) {
    Bytes suite = hpkeSuiteId();
    Bytes pskIdHash = labeledExtract(suite, {}, "psk_id_hash", {});
    Bytes infoHash = labeledExtract(suite, {}, "info_hash", info);
    Bytes context{kModeBase};
    append(context, pskIdHash);
    append(context, infoHash);
    Bytes secret = labeledExtract(suite, sharedSecret, "secret", {});
    return Context(labeledExpand(suite, secret, "key", context, crypto::kAeadKeySize),
                   labeledExpand(suite, secret, "base_nonce", context, crypto::kAeadNonceSize),
                   labeledExpand(suite, secret, "exp", context, crypto::kHashSize));
}

}  // namespace

KeyPair deriveKeyPair(ByteView ikm) {
    Bytes suite = kemSuiteId();
    Bytes dkpPrk = labeledExtract(suite, {}, "dkp_prk", ikm);
    Bytes sk = labeledExpand(suite, dkpPrk, "sk", {}, crypto::kX25519KeySize);
    Bytes pk = crypto::x25519PublicKey(sk);
    return {std::move(sk), std::move(pk)};
}

KeyPair generateKeyPair() { return deriveKeyPair(crypto::randomBytes(crypto::kX25519KeySize)); }

Context::Context(Bytes key, Bytes baseNonce, Bytes exporterSecret)
    : key_(std::move(key)), baseNonce_(std::move(baseNonce)), exporterSecret_(std::move(exporterSecret)) {}

Bytes Context::nextNonce() {
    if (sequence_ == UINT64_MAX) throw MlsError(MlsFault::Crypto, "HPKE message limit reached");
    Bytes nonce = baseNonce_;
    for (std::size_t i = 0; i < 8; ++i) nonce[nonce.size() - 1 - i] ^= static_cast<std::uint8_t>(sequence_ >> (8 * i));
    ++sequence_;
    return nonce;
}

Bytes Context::seal(ByteView aad, ByteView plaintext) {
    Bytes nonce = nextNonce();
    return crypto::aesGcmSeal(key_, nonce, aad, plaintext);
}

Bytes Context::open(ByteView aad, ByteView ciphertext) {
    Bytes nonce = baseNonce_;
    for (std::size_t i = 0; i < 8; ++i) nonce[nonce.size() - 1 - i] ^= static_cast<std::uint8_t>(sequence_ >> (8 * i));
    Bytes plaintext = crypto::aesGcmOpen(key_, nonce, aad, ciphertext);
    ++sequence_;  // only a successful open moves the sequence on
    return plaintext;
}

Bytes Context::exportSecret(ByteView exporterContext, std::size_t length) const {
    return labeledExpand(hpkeSuiteId(), exporterSecret_, "sec", exporterContext, length);
}

SenderSetup setupBaseSender(ByteView recipientPublicKey, ByteView info, const KeyPair* ephemeral) {
    // A fresh ephemeral key is a uniformly random X25519 private key; its
    // public half comes out of the agreement itself.
    Bytes ephemeralPrivate = ephemeral != nullptr ? ephemeral->privateKey : crypto::randomBytes(crypto::kX25519KeySize);
    crypto::X25519Agreement dh = crypto::x25519Agree(ephemeralPrivate, recipientPublicKey);
    Bytes kemContext = concat(dh.ownPublicKey, recipientPublicKey);
    Bytes shared = extractAndExpand(dh.sharedSecret, kemContext);
    return {std::move(dh.ownPublicKey), keySchedule(shared, info)};
}

Context setupBaseReceiver(ByteView enc, ByteView recipientPrivateKey, ByteView info) {
    crypto::X25519Agreement dh = crypto::x25519Agree(recipientPrivateKey, enc);
    Bytes kemContext = concat(enc, dh.ownPublicKey);
    Bytes shared = extractAndExpand(dh.sharedSecret, kemContext);
    return keySchedule(shared, info);
}

Sealed sealBase(ByteView recipientPublicKey, ByteView info, ByteView aad, ByteView plaintext) {
    SenderSetup setup = setupBaseSender(recipientPublicKey, info);
    Bytes ciphertext = setup.context.seal(aad, plaintext);
    return {std::move(setup.enc), std::move(ciphertext)};
}

Bytes openBase(ByteView enc, ByteView recipientPrivateKey, ByteView info, ByteView aad, ByteView ciphertext) {
    Context context = setupBaseReceiver(enc, recipientPrivateKey, info);
    return context.open(aad, ciphertext);
}

}  // namespace tavik::mls::hpke
