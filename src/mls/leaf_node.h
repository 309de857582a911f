#pragma once

#include <cstdint>
#include <vector>

#include "mls/bytes.h"
#include "mls/credential.h"
#include "mls/extension.h"
#include "mls/tls_codec.h"

namespace tavik::mls {

struct Capabilities {
    std::vector<std::uint16_t> versions;
    std::vector<std::uint16_t> cipherSuites;
    std::vector<std::uint16_t> extensions;
    std::vector<std::uint16_t> proposals;
    std::vector<std::uint16_t> credentials;

    void encode(TlsWriter& w) const;
    static Capabilities decode(TlsReader& r);
    bool operator==(const Capabilities&) const = default;
};

struct Lifetime {
    std::uint64_t notBefore = 0;
    std::uint64_t notAfter = 0;

    void encode(TlsWriter& w) const;
    static Lifetime decode(TlsReader& r);
    bool operator==(const Lifetime&) const = default;
};

enum class LeafNodeSource : std::uint8_t { KeyPackage = 1, Update = 2, Commit = 3 };

// RFC 9420 section 7.2.
struct LeafNode {
    Bytes encryptionKey;
    Bytes signatureKey;
    Credential credential;
    Capabilities capabilities;
    LeafNodeSource source = LeafNodeSource::KeyPackage;
    Lifetime lifetime;  // source KeyPackage only
    Bytes parentHash;   // source Commit only
    ExtensionList extensions;
    Bytes signature;

    // LeafNodeTBS. The group id and leaf index are part of it for leaves made
    // inside a group (sources Update and Commit) and ignored otherwise.
    Bytes toBeSigned(ByteView groupId, std::uint32_t leafIndex) const;
    void sign(ByteView signaturePrivateKey, ByteView groupId = {}, std::uint32_t leafIndex = 0);
    bool verifySignature(ByteView groupId = {}, std::uint32_t leafIndex = 0) const;

    void encode(TlsWriter& w) const;
    static LeafNode decode(TlsReader& r);
    bool operator==(const LeafNode&) const = default;

private:
    void encodeContent(TlsWriter& w) const;
};

}  // namespace tavik::mls
