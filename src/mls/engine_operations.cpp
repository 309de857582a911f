#include "mls/engine_operations.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

#include "mls/base64.h"
#include "mls/cipher_suite.h"
#include "mls/engine_failure.h"
#include "mls/hpke.h"
#include "mls/key_package_validation.h"
#include "mls/mls_message.h"

namespace tavik::mls {
namespace {

constexpr std::size_t kMaxPlaintextBytes = 256 * 1024;
constexpr std::size_t kMaxRemoveTargets = 1000;
constexpr std::uint64_t kLifetimeBefore = 3600;       // an hour of clock skew
constexpr std::uint64_t kLifetimeAfter = 84 * 86400;  // 84 days

using Peers = std::map<std::string, std::string>;

// Every group of the engine speaks the same way: encrypted handshakes,
// padded content, a small out-of-order window, no PSKs, no extension
// changes, and only basic credentials among its members.
GroupPolicy enginePolicy() {
    GroupPolicy policy;
    policy.paddingBlock = 256;
    policy.ratchetLimits = SecretTreeLimits{5, 1000};
    policy.acceptPublicHandshakes = false;
    policy.acceptGroupContextExtensions = false;
    policy.now = systemTimeSource();
    policy.admitLeaf = [](const LeafNode& leaf) {
        if (leaf.credential.type != kCredentialBasic) throw EngineFailure{"unsupported_credential"};
    };
    return policy;
}

ByteView bytesOf(const std::string& text) {
    return ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

EngineValue text(std::string_view value) { return EngineValue{toBytes(value)}; }

// The payload of "data": size limit first, then strict base64.
Bytes decodeData(const std::string& data) {
    if (data.size() > kMaxDataTextBytes) throw EngineFailure{"input_too_large"};
    std::optional<Bytes> decoded = base64Decode(data);
    if (!decoded) throw EngineFailure{"invalid_encoding"};
    return std::move(*decoded);
}

EngineValue encodeMessage(const MlsMessage& message) {
    try {
        Bytes wire = tlsEncode(message);
        std::string encoded = base64Encode(wire);
        return text(encoded);
    } catch (const std::exception&) {
        throw EngineFailure{"encoding_failed"};
    }
}

// This device's leaf as a key package or a new group carries it.
LeafNode ownLeaf(const EngineState& state, ByteView encryptionKey) {
    if (state.signatureScheme() != kSignatureSchemeEd25519) {
        throw MlsError(MlsFault::Unsupported, "only Ed25519 signature keys can sign");
    }
    LeafNode leaf;
    leaf.encryptionKey = toBytes(encryptionKey);
    leaf.signatureKey = state.signerPublic();
    leaf.credential = Credential::basic(toBytes(state.identity()));
    leaf.capabilities.versions = {kProtocolVersionMls10};
    leaf.capabilities.cipherSuites = {0x0001, 0x0002, 0x0003};
    leaf.capabilities.credentials = {kCredentialBasic};
    leaf.source = LeafNodeSource::KeyPackage;
    std::uint64_t now = systemTimeSource()();
    leaf.lifetime = {now > kLifetimeBefore ? now - kLifetimeBefore : 0, now + kLifetimeAfter};
    leaf.sign(state.signerPrivate());
    return leaf;
}

// The identity text a member shows: empty unless a basic credential with a
// UTF-8 identity.
std::string memberName(const Credential& credential) {
    if (credential.type != kCredentialBasic || !isValidUtf8(credential.identity)) return {};
    return toString(credential.identity);
}

class Operation {
public:
    Operation(EngineState& state, const EngineRequest& request)
        : state_(state), request_(request), groupId_(toBytes(request.group)), policy_(enginePolicy()) {}

    EngineOutput run() {
        const std::string& op = request_.op;
        if (op == "key_package") return keyPackage();
        if (op == "create") return create();
        if (op == "join") return join();

        // Every other name, known or not, works on a group that must be held
        // and whose members must all be trusted.
        EngineState::StoredGroup stored = state_.readGroup(groupId_);
        if (stored.presence == EngineState::Presence::Missing) throw EngineFailure{"group_unavailable"};
        if (stored.presence == EngineState::Presence::Unreadable) throw EngineFailure{"state_read_failed"};
        group_ = std::move(stored.group);
        checkMembers(group_, state_, request_.peers);
        aad_ = toBytes(request_.aad);

        if (op == "inspect") return inspect();
        if (op == "add") return add();
        if (op == "remove") return remove();
        if (op == "update") return update();
        if (op == "merge_pending") return mergePending();
        if (op == "discard_pending") return discardPending();
        if (op == "send") return send();
        if (op == "receive") return receive();
        throw EngineFailure{"unknown_operation"};
    }

private:
    EngineOutput keyPackage() {
        KeyPackage keyPackage;
        try {
            hpke::KeyPair init = hpke::generateKeyPair();
            hpke::KeyPair leaf = hpke::generateKeyPair();
            keyPackage.initKey = init.publicKey;
            keyPackage.leafNode = ownLeaf(state_, leaf.publicKey);
            keyPackage.sign(state_.signerPrivate());
            state_.writeKeyPackage(keyPackage, init.privateKey, leaf.privateKey);
        } catch (const std::exception&) {
            throw EngineFailure{"key_package_failed"};
        }
        try {
            return {{"data", text(base64Encode(tlsEncode(keyPackage)))}};
        } catch (const std::exception&) {
            throw EngineFailure{"encoding_failed"};
        }
    }

    EngineOutput create() {
        // An unreadable record does not stop a new group of the same id.
        if (state_.readGroup(groupId_).presence == EngineState::Presence::Found)
            throw EngineFailure{"group_already_exists"};
        try {
            hpke::KeyPair leafKeys = hpke::generateKeyPair();
            Group group = Group::create(groupId_, ownLeaf(state_, leafKeys.publicKey), leafKeys.privateKey, policy_);
            state_.writeGroup(groupId_, group);
            state_.erasePendingCommit(groupId_);
            return {{"epoch", EngineValue{group.epoch()}}};
        } catch (const std::exception&) {
            throw EngineFailure{"group_creation_failed"};
        }
    }

    EngineOutput join() {
        if (state_.readGroup(groupId_).presence == EngineState::Presence::Found)
            throw EngineFailure{"group_already_exists"};
        Bytes wire = decodeData(request_.data);
        MlsMessage message;
        try {
            message = tlsDecode<MlsMessage>(wire);
        } catch (const std::exception&) {
            throw EngineFailure{"invalid_message"};
        }
        const auto* welcome = std::get_if<Welcome>(&message.body);
        if (welcome == nullptr) throw EngineFailure{"expected_welcome"};

        std::optional<EngineState::StoredKeyPackage> keyPackage;
        Group group;
        try {
            keyPackage = state_.keyPackageFor(*welcome);
            if (!keyPackage)
                throw MlsError(MlsFault::KeyUnavailable, "the Welcome names none of this device's key packages");
            group = Group::join(*welcome, keyPackage->keyPackage, keyPackage->initPrivateKey,
                                keyPackage->leafPrivateKey, nullptr, policy_);
        } catch (const std::exception&) {
            throw EngineFailure{"welcome_rejected"};
        }
        if (group.context().groupId != groupId_) throw EngineFailure{"wrong_group"};
        checkMembers(group, state_, request_.peers);
        state_.writeGroup(groupId_, group);
        state_.erasePendingCommit(groupId_);
        // A key package is good for one Welcome only.
        state_.erase(keyPackage->recordKey);
        return {{"epoch", EngineValue{group.epoch()}}};
    }

    EngineOutput inspect() {
        std::vector<std::string> members;
        for (std::uint32_t leaf : group_.tree().occupiedLeaves())
            members.push_back(memberName(group_.tree().leafNode(leaf)->credential));
        return {{"active", EngineValue{group_.active()}},
                {"epoch", EngineValue{group_.epoch()}},
                {"members", EngineValue{std::move(members)}}};
    }

    EngineOutput add() {
        Bytes wire = decodeData(request_.data);
        KeyPackage keyPackage;
        try {
            keyPackage = tlsDecode<KeyPackage>(wire);
            validateKeyPackage(keyPackage, systemTimeSource());
        } catch (const std::exception&) {
            throw EngineFailure{"invalid_key_package"};
        }
        checkCredential(keyPackage.leafNode.credential, keyPackage.leafNode.signatureKey, state_, request_.peers);
        GroupCommit result = commit({keyPackage}, {}, "add_failed");
        return {{"commit", encodeMessage(result.commit)}, {"welcome", encodeMessage(*result.welcome)}};
    }

    EngineOutput remove() {
        std::vector<std::string> targets;
        if (request_.data.empty()) {
            targets.push_back(request_.identity);
        } else {
            Bytes listed = decodeData(request_.data);
            targets = parseTargets(listed);
        }
        std::vector<std::uint32_t> leaves;
        std::set<std::uint32_t> chosen;
        const RatchetTree& tree = group_.tree();
        for (const std::string& target : targets) {
            std::optional<std::uint32_t> found;
            for (std::uint32_t leaf : tree.occupiedLeaves()) {
                const Credential& credential = tree.leafNode(leaf)->credential;
                if (credential.type == kCredentialBasic && std::ranges::equal(credential.identity, bytesOf(target))) {
                    found = leaf;
                    break;
                }
            }
            if (!found) throw EngineFailure{"member_missing"};
            if (*found == group_.ownLeaf() || !chosen.insert(*found).second) throw EngineFailure{"invalid_members"};
            leaves.push_back(*found);
        }
        GroupCommit result = commit({}, leaves, "remove_failed");
        return {{"commit", encodeMessage(result.commit)}};
    }

    static std::vector<std::string> parseTargets(const Bytes& listed) {
        std::string_view text(reinterpret_cast<const char*>(listed.data()), listed.size());
        if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") throw EngineFailure{"invalid_members"};
        nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
        if (parsed.is_discarded() || !parsed.is_array()) throw EngineFailure{"invalid_members"};
        if (parsed.empty() || parsed.size() > kMaxRemoveTargets) throw EngineFailure{"invalid_members"};
        std::vector<std::string> targets;
        for (const auto& entry : parsed) {
            if (!entry.is_string()) throw EngineFailure{"invalid_members"};
            targets.push_back(entry.get<std::string>());
        }
        return targets;
    }

    EngineOutput update() {
        GroupCommit result = commit({}, {}, "update_failed");
        return {{"commit", encodeMessage(result.commit)}};
    }

    // A commit of this device becomes the pending commit; the group itself
    // keeps its epoch, with the handshake ratchet moved past the key used.
    GroupCommit commit(const std::vector<KeyPackage>& adds, const std::vector<std::uint32_t>& removes,
                       const char* failure) {
        // One change at a time: a second commit of the same epoch would compete
        // with the first one the caller may already have sent.
        if (state_.hasPendingCommit(groupId_)) throw EngineFailure{failure};
        GroupCommit result;
        try {
            result = group_.commit(adds, removes, state_.signerPrivate(), aad_, policy_);
        } catch (const std::exception&) {
            throw EngineFailure{failure};
        }
        state_.writeGroup(groupId_, group_);
        state_.writePendingCommit(groupId_, result.next);
        return result;
    }

    EngineOutput mergePending() {
        std::optional<Group> next = state_.readPendingCommit(groupId_);
        if (!next || !group_.active()) throw EngineFailure{"commit_failed"};
        checkMembers(*next, state_, request_.peers);
        state_.writeGroup(groupId_, *next);
        state_.erasePendingCommit(groupId_);
        return {{"epoch", EngineValue{next->epoch()}}};
    }

    EngineOutput discardPending() {
        state_.erasePendingCommit(groupId_);
        return {{"epoch", EngineValue{group_.epoch()}}};
    }

    EngineOutput send() {
        Bytes plaintext = decodeData(request_.data);
        // Bytes are wiped when released, on every path out of here.
        if (plaintext.size() > kMaxPlaintextBytes) throw EngineFailure{"message_too_large"};
        MlsMessage message;
        try {
            message = group_.protect(plaintext, state_.signerPrivate(), aad_, policy_);
        } catch (const std::exception&) {
            throw EngineFailure{"encryption_failed"};
        }
        wipe(plaintext);
        state_.writeGroup(groupId_, group_);
        return {{"data", encodeMessage(message)}};
    }

    EngineOutput receive() {
        Bytes wire = decodeData(request_.data);
        MlsMessage message;
        try {
            message = tlsDecode<MlsMessage>(wire);
        } catch (const std::exception&) {
            throw EngineFailure{"invalid_message"};
        }
        if (message.wireFormat() != WireFormat::PublicMessage && message.wireFormat() != WireFormat::PrivateMessage) {
            throw EngineFailure{"invalid_message"};
        }
        ReceivedMessage received;
        try {
            received = group_.receive(message, policy_);
        } catch (const std::exception&) {
            throw EngineFailure{"message_rejected"};
        }
        if (received.authenticatedData != aad_) throw EngineFailure{"context_mismatch"};
        const Credential& sender = received.senderCredential;
        if (sender.type != kCredentialBasic || !isValidUtf8(sender.identity)) throw EngineFailure{"invalid_identity"};
        EngineValue senderName = text(toString(sender.identity));

        switch (received.type) {
            case ContentType::Application: {
                std::string encoded = base64Encode(received.applicationData);
                EngineValue data = text(encoded);
                wipeMemory(encoded.data(), encoded.size());
                wipe(received.applicationData);
                state_.writeGroup(groupId_, group_);
                return {{"data", std::move(data)}, {"kind", text("message")}, {"sender", std::move(senderName)}};
            }
            case ContentType::Commit: {
                Group next = std::move(*received.next);
                checkMembers(next, state_, request_.peers);
                state_.writeGroup(groupId_, next);
                // Another member's commit won the epoch; ours can never be merged.
                state_.erasePendingCommit(groupId_);
                return {{"active", EngineValue{next.active()}},
                        {"epoch", EngineValue{next.epoch()}},
                        {"kind", text("commit")},
                        {"sender", std::move(senderName)}};
            }
            case ContentType::Proposal:
                break;
        }
        throw EngineFailure{"unsupported_message"};
    }

    EngineState& state_;
    const EngineRequest& request_;
    Bytes groupId_;
    Bytes aad_;
    GroupPolicy policy_;
    Group group_;
};

}  // namespace

EngineOutput runOperation(EngineState& state, const EngineRequest& request) { return Operation(state, request).run(); }

}  // namespace tavik::mls
