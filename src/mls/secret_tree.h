#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "mls/bytes.h"
#include "mls/tls_codec.h"

namespace tavik::mls {

enum class RatchetKind : std::uint8_t { Handshake = 0, Application = 1 };

struct RatchetKey {
    std::uint32_t generation = 0;
    Bytes key;
    Bytes nonce;

    void encode(TlsWriter& w) const;
    static RatchetKey decode(TlsReader& r);
    bool operator==(const RatchetKey&) const = default;
};

struct SecretTreeLimits {
    // Keys of skipped generations kept for late messages: generations at most
    // this far behind the newest one seen.
    std::uint32_t outOfOrderTolerance = 5;
    // How far past the newest generation a received message may jump.
    std::uint32_t maxForwardDistance = 1000;
    bool operator==(const SecretTreeLimits&) const = default;
};

// The per-epoch secret tree (RFC 9420 section 9) with its sender ratchets.
// Secrets are derived lazily and deleted as soon as they are consumed: tree
// node secrets once their children exist, ratchet secrets once the next one
// exists, and keys once used. The whole state encodes to bytes, so a caller
// that keeps no memory between calls can carry it.
class SecretTree {
public:
    SecretTree() = default;
    SecretTree(std::uint32_t leafCount, ByteView encryptionSecret, SecretTreeLimits limits = {});

    // The next key of one of this member's own ratchets.
    RatchetKey nextSendingKey(std::uint32_t leaf, RatchetKind kind);
    // The key of a received message; it is deleted before it is returned.
    // Throws MlsError(KeyUnavailable) when the generation was used already,
    // fell out of the out-of-order window, or lies beyond the forward limit.
    RatchetKey receivingKey(std::uint32_t leaf, RatchetKind kind, std::uint32_t generation);

    std::uint32_t leafCount() const { return leafCount_; }
    const SecretTreeLimits& limits() const { return limits_; }

    void encode(TlsWriter& w) const;
    static SecretTree decode(TlsReader& r);
    bool operator==(const SecretTree&) const = default;

private:
    struct Ratchet {
        Bytes secret;
        std::uint32_t nextGeneration = 0;
        std::map<std::uint32_t, RatchetKey> retained;
        bool operator==(const Ratchet&) const = default;
    };
    struct LeafRatchets {
        Ratchet handshake;
        Ratchet application;
        bool operator==(const LeafRatchets&) const = default;
    };

    LeafRatchets& ratchetsOf(std::uint32_t leaf);
    static RatchetKey step(Ratchet& ratchet);

    std::uint32_t leafCount_ = 0;
    SecretTreeLimits limits_;
    std::vector<std::optional<Bytes>> nodeSecrets_;
    std::map<std::uint32_t, LeafRatchets> leaves_;
};

}  // namespace tavik::mls
