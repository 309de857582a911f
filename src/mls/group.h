#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "mls/bytes.h"
#include "mls/credential.h"
#include "mls/group_context.h"
#include "mls/key_package.h"
#include "mls/key_schedule.h"
#include "mls/mls_message.h"
#include "mls/pre_shared_key_id.h"
#include "mls/ratchet_tree.h"
#include "mls/secret_tree.h"
#include "mls/time_source.h"
#include "mls/tls_codec.h"
#include "mls/tree_kem.h"

namespace tavik::mls {

// What a group accepts and how it protects what it sends. The engine's
// groups keep the defaults; relaxing them is for interoperability checks
// against other implementations' transcripts.
struct GroupPolicy {
    // Content plus auth plus tag of every PrivateMessage is padded to a
    // multiple of this many bytes.
    std::size_t paddingBlock = 256;
    SecretTreeLimits ratchetLimits{5, 1000};
    // Handshakes arriving as PublicMessage (ours always go out encrypted).
    bool acceptPublicHandshakes = false;
    // GroupContextExtensions proposals in received commits.
    bool acceptGroupContextExtensions = false;
    // The secret of a PSK named in a commit or a Welcome. Without it, any PSK
    // makes the commit or Welcome unusable.
    std::function<std::optional<Bytes>(const PreSharedKeyId&)> presharedKey;
    // The clock that key-package lifetimes of added members are checked
    // against; unset: lifetimes are not checked.
    TimeSource now;
    // The application's own admission rule for every leaf that enters the
    // group (added members, a joined tree, a committer's new leaf). It runs
    // before the protocol's checks so its verdict reaches the caller; it
    // refuses by throwing.
    std::function<void(const LeafNode&)> admitLeaf;
};

struct GroupCommit;
struct ReceivedMessage;

// One device's view of one MLS group in one epoch (RFC 9420): the public
// ratchet tree, this device's private tree keys, the epoch secrets that
// outlive the key schedule and the message ratchets. Every operation that
// moves to another epoch returns a new Group and leaves this one as it was,
// apart from the ratchet keys it consumed, so the caller decides whether
// the successor is kept.
class Group {
public:
    Group() = default;

    // Epoch 0 with this device the only member, at leaf 0.
    static Group create(ByteView groupId, const LeafNode& ownLeaf, ByteView leafPrivateKey, const GroupPolicy& policy);

    // Joins from a Welcome made for `keyPackage`, whose private init and leaf
    // keys are given. The tree comes from the GroupInfo's ratchet_tree
    // extension, or else from `tree`. Throws MlsError when the Welcome
    // cannot be used.
    static Group join(const Welcome& welcome, const KeyPackage& keyPackage, ByteView initPrivateKey,
                      ByteView leafPrivateKey, const RatchetTree* tree, const GroupPolicy& policy);

    // A commit by this device that removes the given leaves and adds the given
    // members, always with a fresh update path (so an empty list renews this
    // device's leaf). The Welcome carries the ratchet tree. This group's
    // handshake ratchet moves past the key the commit used.
    GroupCommit commit(const std::vector<KeyPackage>& adds, const std::vector<std::uint32_t>& removes,
                       ByteView signaturePrivateKey, ByteView authenticatedData, const GroupPolicy& policy);

    // An application message of this epoch from this device's next
    // application ratchet generation.
    MlsMessage protect(ByteView plaintext, ByteView signaturePrivateKey, ByteView authenticatedData,
                       const GroupPolicy& policy);

    // Opens a PublicMessage or PrivateMessage of this epoch from another
    // member. Application data moves this group's ratchet; a proposal is
    // remembered for a later commit; a commit is validated and staged into
    // the returned successor. Throws MlsError when the message is refused.
    ReceivedMessage receive(const MlsMessage& message, const GroupPolicy& policy);

    bool active() const { return active_; }
    std::uint64_t epoch() const { return context_.epoch; }
    const GroupContext& context() const { return context_; }
    const RatchetTree& tree() const { return tree_; }
    std::uint32_t ownLeaf() const { return keys_.leaf(); }
    const EpochSecrets& secrets() const { return secrets_; }
    // This epoch's message ratchets, for tests that craft what a misbehaving
    // member would send.
    SecretTree& messageKeysForTesting() { return messageKeys_; }

    void encode(TlsWriter& w) const;
    static Group decode(TlsReader& r);

private:
    struct CachedProposal {
        Bytes ref;
        std::uint32_t sender = 0;
        Proposal proposal;
    };

    Group stageCommit(const AuthenticatedContent& content, const GroupPolicy& policy) const;
    void startEpoch(EpochSecrets secrets, const GroupPolicy& policy);

    GroupContext context_;
    RatchetTree tree_;
    TreeKemPrivate keys_;
    EpochSecrets secrets_;
    SecretTree messageKeys_;
    Bytes interimTranscriptHash_;
    bool active_ = false;
    // Proposals received in this epoch, by reference.
    std::vector<CachedProposal> proposals_;
};

struct GroupCommit {
    Group next;
    MlsMessage commit;                  // a PrivateMessage of the old epoch
    std::optional<MlsMessage> welcome;  // when members were added
};

struct ReceivedMessage {
    ContentType type = ContentType::Application;
    std::uint32_t sender = 0;  // leaf index
    Credential senderCredential;
    Bytes authenticatedData;
    Bytes applicationData;      // application messages
    std::optional<Group> next;  // commits: the group in the new epoch
};

}  // namespace tavik::mls
