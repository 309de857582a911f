#include "mls/engine_state.h"

#include "mls/base64.h"
#include "mls/crypto.h"
#include "mls/engine_failure.h"
#include "mls/tls_codec.h"

namespace tavik::mls {
namespace {

constexpr std::uint8_t kRecordFormat = 1;

enum class RecordKind : std::uint8_t { SignatureKeyPair = 1, Group = 2, PendingCommit = 3, KeyPackage = 4 };

Bytes recordKey(RecordKind kind, ByteView name) {
    Bytes key;
    key.reserve(name.size() + 1);
    key.push_back(static_cast<std::uint8_t>(kind));
    key.insert(key.end(), name.begin(), name.end());
    return key;
}

template <class F>
Bytes recordValue(F&& body) {
    TlsWriter w;
    w.u8(kRecordFormat);
    body(w);
    return std::move(w).bytes();
}

// The body of a record of our format, or no value for another format.
std::optional<TlsReader> recordBody(const Bytes& value) {
    if (value.empty() || value[0] != kRecordFormat) return std::nullopt;
    return TlsReader(ByteView(value).subspan(1));
}

std::optional<Group> decodeGroupRecord(const Bytes& value) {
    std::optional<TlsReader> body = recordBody(value);
    if (!body) return std::nullopt;
    try {
        Group group = Group::decode(*body);
        body->finish();
        return group;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

Bytes encodeGroupRecord(const Group& group) {
    return recordValue([&](TlsWriter& w) { group.encode(w); });
}

}  // namespace

EngineState EngineState::initialize(const std::string& identity) {
    if (identity.empty() || identity.size() > kMaxIdentityBytes) throw EngineFailure{"invalid_identity"};
    EngineState state;
    state.identity_ = identity;
    try {
        state.signerPrivate_ = crypto::randomBytes(crypto::kEd25519KeySize);
        state.signerPublic_ = crypto::ed25519PublicKey(state.signerPrivate_);
    } catch (const std::exception&) {
        throw EngineFailure{"key_generation_failed"};
    }
    state.signatureScheme_ = kSignatureSchemeEd25519;
    // The key pair is also kept among the records, under its public key, the
    // way every signature key of the device would be.
    try {
        state.storage_[recordKey(RecordKind::SignatureKeyPair, state.signerPublic_)] = recordValue([&](TlsWriter& w) {
            w.opaque(state.signerPrivate_);
            w.opaque(state.signerPublic_);
            w.u16(state.signatureScheme_);
        });
    } catch (const std::exception&) {}
    return state;
}

EngineState EngineState::load(EngineSnapshot snapshot) {
    if (snapshot.version != 1) throw EngineFailure{"unsupported_state"};
    if (snapshot.identity.empty() || snapshot.identity.size() > kMaxIdentityBytes)
        throw EngineFailure{"unsupported_state"};
    EngineState state;
    state.identity_ = std::move(snapshot.identity);
    state.signerPrivate_ = std::move(snapshot.signerPrivate);
    state.signerPublic_ = std::move(snapshot.signerPublic);
    state.signatureScheme_ = snapshot.signatureScheme;
    state.storage_ = std::move(snapshot.storage);
    return state;
}

EngineState::StoredGroup EngineState::readGroup(ByteView groupId) const {
    StoredGroup stored;
    auto it = storage_.find(recordKey(RecordKind::Group, groupId));
    if (it == storage_.end()) return stored;
    std::optional<Group> group = decodeGroupRecord(it->second);
    if (!group || group->context().groupId != toBytes(groupId)) {
        stored.presence = Presence::Unreadable;
        return stored;
    }
    stored.presence = Presence::Found;
    stored.group = std::move(*group);
    return stored;
}

void EngineState::writeGroup(ByteView groupId, const Group& group) {
    storage_[recordKey(RecordKind::Group, groupId)] = encodeGroupRecord(group);
}

std::optional<Group> EngineState::readPendingCommit(ByteView groupId) const {
    auto it = storage_.find(recordKey(RecordKind::PendingCommit, groupId));
    if (it == storage_.end()) return std::nullopt;
    std::optional<Group> next = decodeGroupRecord(it->second);
    if (next && next->context().groupId != toBytes(groupId)) return std::nullopt;
    return next;
}

bool EngineState::hasPendingCommit(ByteView groupId) const {
    return storage_.count(recordKey(RecordKind::PendingCommit, groupId)) != 0;
}

void EngineState::writePendingCommit(ByteView groupId, const Group& next) {
    storage_[recordKey(RecordKind::PendingCommit, groupId)] = encodeGroupRecord(next);
}

void EngineState::erasePendingCommit(ByteView groupId) {
    storage_.erase(recordKey(RecordKind::PendingCommit, groupId));
}

void EngineState::writeKeyPackage(const KeyPackage& keyPackage, ByteView initPrivateKey, ByteView leafPrivateKey) {
    storage_[recordKey(RecordKind::KeyPackage, keyPackage.ref())] = recordValue([&](TlsWriter& w) {
        w.opaque(initPrivateKey);
        w.opaque(leafPrivateKey);
        keyPackage.encode(w);
    });
}

std::optional<EngineState::StoredKeyPackage> EngineState::keyPackageFor(const Welcome& welcome) const {
    const auto kind = static_cast<std::uint8_t>(RecordKind::KeyPackage);
    for (auto it = storage_.lower_bound(Bytes{kind});
         it != storage_.end() && !it->first.empty() && it->first[0] == kind; ++it) {
        ByteView ref = ByteView(it->first).subspan(1);
        if (welcome.find(ref) == nullptr) continue;
        std::optional<TlsReader> body = recordBody(it->second);
        if (!body) continue;
        try {
            StoredKeyPackage stored;
            stored.recordKey = it->first;
            stored.initPrivateKey = body->opaque();
            stored.leafPrivateKey = body->opaque();
            stored.keyPackage = KeyPackage::decode(*body);
            body->finish();
            if (stored.keyPackage.ref() != toBytes(ref)) continue;
            return stored;
        } catch (const std::exception&) {
            continue;
        }
    }
    return std::nullopt;
}

bool isValidUtf8(ByteView bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::uint8_t c = bytes[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t length;
        std::uint32_t min;
        std::uint32_t code;
        if ((c & 0xE0) == 0xC0) {
            length = 2, min = 0x80, code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3, min = 0x800, code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4, min = 0x10000, code = c & 0x07;
        } else {
            return false;
        }
        if (i + length > bytes.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            std::uint8_t next = bytes[i + k];
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

void checkCredential(const Credential& credential, ByteView signatureKey, const EngineState& state,
                     const std::map<std::string, std::string>& peers) {
    if (credential.type != kCredentialBasic) throw EngineFailure{"unsupported_credential"};
    if (!isValidUtf8(credential.identity)) throw EngineFailure{"invalid_identity"};
    std::string identity = toString(credential.identity);
    if (identity == state.identity()) {
        if (!constantTimeEqual(signatureKey, state.signerPublic())) throw EngineFailure{"device_key_changed"};
        return;
    }
    auto peer = peers.find(identity);
    if (peer == peers.end()) throw EngineFailure{"unverified_device"};
    // The listed text itself is compared, so only the canonical form matches.
    if (peer->second != base64Encode(signatureKey)) throw EngineFailure{"device_key_changed"};
}

void checkMembers(const Group& group, const EngineState& state, const std::map<std::string, std::string>& peers) {
    const RatchetTree& tree = group.tree();
    for (std::uint32_t leaf : tree.occupiedLeaves()) {
        const LeafNode* node = tree.leafNode(leaf);
        checkCredential(node->credential, node->signatureKey, state, peers);
    }
}

}  // namespace tavik::mls
