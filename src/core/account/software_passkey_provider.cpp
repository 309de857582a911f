#include "core/account/software_passkey_provider.h"

#include "core/account/base64url.h"
#include "core/net/json_fields.h"
#include "core/store/secrets.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>

namespace tavik {
namespace {

using Kind = PasskeyProviderError::Kind;

// Authenticator data flags.
constexpr unsigned char kUserPresent = 0x01;
constexpr unsigned char kUserVerified = 0x04;
constexpr unsigned char kAttestedData = 0x40;

[[noreturn]] void fail(const std::string& why) { throw PasskeyProviderError(Kind::failed, why); }

// Wipes a copy of key material once it is no longer needed.
struct Wiped {
    std::string text;
    ~Wiped() { OPENSSL_cleanse(text.data(), text.size()); }
};

struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};

std::string sha256(std::string_view data) {
    unsigned char out[32];
    unsigned int n = 0;
    if (EVP_Digest(data.data(), data.size(), out, &n, EVP_sha256(), nullptr) != 1) fail("digest failed");
    return std::string(reinterpret_cast<char*>(out), n);
}

std::string randomBytes(std::size_t n) {
    std::string out(n, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(n)) != 1) fail("no randomness");
    return out;
}

std::string bigEndian(std::uint64_t value, int bytes) {
    std::string out;
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    return out;
}

// The few CBOR items the attestation needs (canonical: shortest heads).
void cborHead(std::string& out, unsigned major, std::uint64_t value) {
    const auto type = static_cast<char>(major << 5);
    if (value < 24) {
        out.push_back(static_cast<char>(type | static_cast<char>(value)));
    } else if (value <= 0xff) {
        out.push_back(static_cast<char>(type | 24));
        out += bigEndian(value, 1);
    } else if (value <= 0xffff) {
        out.push_back(static_cast<char>(type | 25));
        out += bigEndian(value, 2);
    } else {
        out.push_back(static_cast<char>(type | 26));
        out += bigEndian(value, 4);
    }
}
void cborBytes(std::string& out, std::string_view bytes) {
    cborHead(out, 2, bytes.size());
    out += bytes;
}
void cborText(std::string& out, std::string_view text) {
    cborHead(out, 3, text.size());
    out += text;
}

// COSE_Key of an EC2 P-256 key for ES256: {1: 2, 3: -7, -1: 1, -2: x, -3: y}.
std::string coseKey(const std::string& point) {
    std::string out;
    cborHead(out, 5, 5);
    out += "\x01\x02";  // kty: EC2
    out += "\x03\x26";  // alg: -7
    out += "\x20\x01";  // crv: P-256
    out.push_back('\x21');
    cborBytes(out, point.substr(1, 32));
    out.push_back('\x22');
    cborBytes(out, point.substr(33, 32));
    return out;
}

std::string attestationNone(const std::string& authData) {
    std::string out;
    cborHead(out, 5, 3);
    cborText(out, "fmt");
    cborText(out, "none");
    cborText(out, "attStmt");
    cborHead(out, 5, 0);
    cborText(out, "authData");
    cborBytes(out, authData);
    return out;
}

std::string clientData(const char* type, const std::string& challenge, const std::string& rpId) {
    nlohmann::ordered_json data;
    data["type"] = type;
    data["challenge"] = base64urlEncode(challenge);
    data["origin"] = "https://" + rpId;
    data["crossOrigin"] = false;
    return data.dump();
}

Pkey generateKey() {
    Pkey key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    if (!key) fail("key generation failed");
    return key;
}

std::string privatePem(EVP_PKEY* key) {
    std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1) {
        fail("key export failed");
    }
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio.get(), &data);
    std::string out(data, static_cast<std::size_t>(n));
    OPENSSL_cleanse(data, static_cast<std::size_t>(n));
    return out;
}

Pkey readPem(const std::string& pem) {
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    Pkey key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!key) fail("the stored key is unreadable");
    return key;
}

std::string publicPoint(EVP_PKEY* key) {
    unsigned char point[65];
    std::size_t length = 0;
    if (EVP_PKEY_get_octet_string_param(key, OSSL_PKEY_PARAM_ENCODED_PUBLIC_KEY, point, sizeof point, &length) != 1 ||
        length != sizeof point || point[0] != 0x04) {
        fail("public key export failed");
    }
    return std::string(reinterpret_cast<char*>(point), length);
}

std::string sign(EVP_PKEY* key, const std::string& data) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    std::size_t length = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key) != 1 ||
        EVP_DigestSign(ctx.get(), nullptr, &length, bytes, data.size()) != 1) {
        fail("signing failed");
    }
    std::string signature(length, '\0');
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &length, bytes, data.size()) !=
        1) {
        fail("signing failed");
    }
    signature.resize(length);
    return signature;
}

std::vector<std::string> readIndex(const std::string& rpId) {
    std::vector<std::string> ids;
    auto stored = Secrets::read(SoftwarePasskeyProvider::indexItem(rpId));
    if (!stored) return ids;
    auto list = nlohmann::json::parse(*stored, nullptr, false);
    if (!list.is_array()) return ids;
    for (const auto& id : list)
        if (id.is_string()) ids.push_back(id.get<std::string>());
    return ids;
}

bool writeIndex(const std::string& rpId, const std::vector<std::string>& ids) {
    const auto item = SoftwarePasskeyProvider::indexItem(rpId);
    return ids.empty() ? Secrets::remove(item) : Secrets::write(nlohmann::json(ids).dump(), item);
}

// One stored credential, as read from its keyring item.
struct Stored {
    std::string credentialId;  // raw
    std::string userId;        // raw
    std::string userName;
    Wiped pem;
    std::int64_t signCount = 0;
};

std::string encodeStored(const Stored& s, const std::string& rpId) {
    nlohmann::json item{{"rpId", rpId},
                        {"credentialId", base64urlEncode(s.credentialId)},
                        {"userId", base64urlEncode(s.userId)},
                        {"userName", s.userName},
                        {"key", s.pem.text},
                        {"signCount", s.signCount}};
    return item.dump();
}

// Reading the item is the moment the keyring proves it is open for this user.
std::optional<Stored> readStored(const std::string& rpId, const std::string& credentialId) {
    Wiped raw{Secrets::read(SoftwarePasskeyProvider::keyItem(rpId, base64urlEncode(credentialId))).value_or("")};
    if (raw.text.empty()) return std::nullopt;
    auto item = nlohmann::json::parse(raw.text, nullptr, false);
    Stored s;
    s.credentialId = credentialId;
    s.userId = base64urlDecode(textField(item, "userId").value_or("")).value_or("");
    s.userName = textField(item, "userName").value_or("");
    s.pem.text = textField(item, "key").value_or("");
    s.signCount = integerField(item, "signCount").value_or(-1);
    if (item.contains("key")) {
        auto& key = item["key"];
        if (key.is_string()) OPENSSL_cleanse(key.get_ref<std::string&>().data(), key.get_ref<std::string&>().size());
    }
    if (textField(item, "rpId") != rpId || s.pem.text.empty() || s.signCount < 0) return std::nullopt;
    return s;
}

}  // namespace

std::string SoftwarePasskeyProvider::keyItem(const std::string& rpId, const std::string& credentialId) {
    return "tavik.passkey." + rpId + "." + credentialId;
}

std::string SoftwarePasskeyProvider::indexItem(const std::string& rpId) { return "tavik.passkeys." + rpId; }

SoftwarePasskeyProvider::SoftwarePasskeyProvider(std::shared_ptr<PasskeyPrompt> prompt) : prompt_(std::move(prompt)) {}

void SoftwarePasskeyProvider::cancel() {
    if (prompt_) prompt_->cancel();
}

PasskeyRegistration SoftwarePasskeyProvider::create(const PasskeyCreation& request) {
    std::lock_guard lock(mutex_);
    const auto& algs = request.algorithms;
    if (!algs.empty() && std::find(algs.begin(), algs.end(), kES256) == algs.end()) {
        fail("the server accepts no key this authenticator makes");
    }
    auto ids = readIndex(request.rpId);
    for (const auto& excluded : request.exclude) {
        const auto encoded = base64urlEncode(excluded);
        if (std::find(ids.begin(), ids.end(), encoded) != ids.end() && readStored(request.rpId, excluded)) {
            fail("this computer already holds a passkey for the account");
        }
    }
    if (!prompt_ || !prompt_->confirm(PasskeyPrompt::Ceremony::create, request.rpId, request.userName)) {
        throw PasskeyProviderError(Kind::cancelled, "declined");
    }

    auto key = generateKey();
    Stored made;
    made.credentialId = randomBytes(32);
    made.userId = request.userId;
    made.userName = request.userName;
    made.pem.text = privatePem(key.get());
    const auto encodedId = base64urlEncode(made.credentialId);
    const auto item = keyItem(request.rpId, encodedId);
    {
        Wiped value{encodeStored(made, request.rpId)};
        if (!Secrets::write(value.text, item)) fail("the keyring did not take the key");
    }
    ids.push_back(encodedId);
    if (!writeIndex(request.rpId, ids)) {
        Secrets::remove(item);
        fail("the keyring did not take the key");
    }
    // User verification: the keyring hands the key back only while its
    // collection is unlocked for this user.
    if (!readStored(request.rpId, made.credentialId)) {
        Secrets::remove(item);
        ids.pop_back();
        writeIndex(request.rpId, ids);
        fail("the keyring did not give the key back");
    }

    std::string authData = sha256(request.rpId);
    authData.push_back(static_cast<char>(kUserPresent | kUserVerified | kAttestedData));
    authData += bigEndian(0, 4);
    authData += std::string(16, '\0');  // AAGUID: none for a software key
    authData += bigEndian(made.credentialId.size(), 2);
    authData += made.credentialId;
    authData += coseKey(publicPoint(key.get()));

    PasskeyRegistration out;
    out.credentialId = made.credentialId;
    out.clientDataJSON = clientData("webauthn.create", request.challenge, request.rpId);
    out.attestationObject = attestationNone(authData);
    return out;
}

PasskeyAssertion SoftwarePasskeyProvider::get(const PasskeyRequest& request) {
    std::lock_guard lock(mutex_);
    std::vector<std::string> candidates = request.allow;
    if (candidates.empty()) {
        for (const auto& id : readIndex(request.rpId))
            if (auto raw = base64urlDecode(id)) candidates.push_back(*raw);
    }
    std::optional<Stored> found;
    for (const auto& id : candidates) {
        if ((found = readStored(request.rpId, id))) break;
    }
    if (!found) fail("no passkey for this account on this computer");
    if (!prompt_ || !prompt_->confirm(PasskeyPrompt::Ceremony::sign, request.rpId, found->userName)) {
        throw PasskeyProviderError(Kind::cancelled, "declined");
    }

    // The raised counter is saved before the signature leaves, so a counter
    // value is never used twice.
    found->signCount += 1;
    {
        Wiped value{encodeStored(*found, request.rpId)};
        if (!Secrets::write(value.text, keyItem(request.rpId, base64urlEncode(found->credentialId)))) {
            fail("the keyring did not take the new counter");
        }
    }
    std::string authData = sha256(request.rpId);
    authData.push_back(static_cast<char>(kUserPresent | kUserVerified));
    authData += bigEndian(static_cast<std::uint64_t>(found->signCount), 4);

    PasskeyAssertion out;
    out.credentialId = found->credentialId;
    out.clientDataJSON = clientData("webauthn.get", request.challenge, request.rpId);
    out.authenticatorData = authData;
    auto key = readPem(found->pem.text);
    out.signature = sign(key.get(), authData + sha256(out.clientDataJSON));
    out.userHandle = found->userId;
    return out;
}

void SoftwarePasskeyProvider::forget(const std::string& rpId) {
    for (const auto& id : readIndex(rpId)) Secrets::remove(keyItem(rpId, id));
    Secrets::remove(indexItem(rpId));
}

}  // namespace tavik
