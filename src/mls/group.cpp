#include "mls/group.h"

#include <algorithm>
#include <set>
#include <string>

#include "mls/cipher_suite.h"
#include "mls/crypto.h"
#include "mls/extension.h"
#include "mls/key_package_validation.h"
#include "mls/leaf_node_validation.h"
#include "mls/message_protection.h"
#include "mls/transcript_hash.h"
#include "mls/tree_math.h"

namespace tavik::mls {
namespace {

[[noreturn]] void refuse(MlsFault fault, const std::string& message) { throw MlsError(fault, message); }

// RFC 9420 section 11.1: a required_capabilities extension binds every
// member, not only the ones that join after it.
void checkRequiredCapabilities(const RatchetTree& tree, const ExtensionList& extensions) {
    const Extension* required = findExtension(extensions, kExtensionRequiredCapabilities);
    if (required == nullptr) return;
    auto req = tlsDecode<RequiredCapabilities>(required->data);
    for (std::uint32_t leaf : tree.occupiedLeaves()) {
        const Capabilities& caps = tree.leafNode(leaf)->capabilities;
        for (std::uint16_t t : req.extensionTypes) {
            if (!isDefaultExtensionType(t) && !capabilityListed(caps.extensions, t))
                refuse(MlsFault::Invalid, "a member lacks a required extension");
        }
        for (std::uint16_t t : req.proposalTypes) {
            if (t > kProposalGroupContextExtensions && !capabilityListed(caps.proposals, t))
                refuse(MlsFault::Invalid, "a member lacks a required proposal");
        }
        for (std::uint16_t t : req.credentialTypes) {
            if (!capabilityListed(caps.credentials, t)) refuse(MlsFault::Invalid, "a member lacks a required credential type");
        }
    }
}

std::vector<PskInput> lookUpPsks(const std::vector<PreSharedKeyId>& ids, const GroupPolicy& policy) {
    std::vector<PskInput> inputs;
    if (ids.empty()) return inputs;
    if (!policy.presharedKey) refuse(MlsFault::Unsupported, "pre-shared keys are not used by this group");
    std::set<Bytes> seen;
    for (const PreSharedKeyId& id : ids) {
        if (id.pskNonce.size() != kHashLength) refuse(MlsFault::Invalid, "PSK nonce of the wrong length");
        if (id.type == PskType::Resumption && id.usage != ResumptionPskUsage::Application) {
            refuse(MlsFault::Unsupported, "resumption PSK for a reinit or branch");
        }
        if (!seen.insert(tlsEncode(id)).second) refuse(MlsFault::Invalid, "the same PSK is named twice");
        std::optional<Bytes> secret = policy.presharedKey(id);
        if (!secret) refuse(MlsFault::KeyUnavailable, "PSK not available");
        inputs.push_back({id, std::move(*secret)});
    }
    return inputs;
}

void admit(const GroupPolicy& policy, const LeafNode& leaf) {
    if (policy.admitLeaf) policy.admitLeaf(leaf);
}

}  // namespace

void Group::startEpoch(EpochSecrets secrets, const GroupPolicy& policy) {
    messageKeys_ = SecretTree(tree_.leafCount(), secrets.encryptionSecret, policy.ratchetLimits);
    // Only what later steps of this epoch need is kept.
    wipe(secrets.encryptionSecret);
    wipe(secrets.joinerSecret);
    wipe(secrets.welcomeSecret);
    secrets_ = std::move(secrets);
}

Group Group::create(ByteView groupId, const LeafNode& ownLeaf, ByteView leafPrivateKey, const GroupPolicy& policy) {
    Group g;
    g.context_.groupId = toBytes(groupId);
    g.tree_ = RatchetTree(ownLeaf);
    g.context_.treeHash = g.tree_.treeHash();
    g.keys_ = TreeKemPrivate(0, toBytes(leafPrivateKey));
    Bytes initSecret = crypto::randomBytes(kHashLength);
    EpochSecrets secrets = key_schedule::nextEpoch(initSecret, {}, {}, tlsEncode(g.context_));
    g.interimTranscriptHash_ = transcript_hash::interim(
        {}, key_schedule::confirmationTag(secrets.confirmationKey, g.context_.confirmedTranscriptHash));
    g.active_ = true;
    g.startEpoch(std::move(secrets), policy);
    return g;
}

Group Group::join(const Welcome& welcome, const KeyPackage& keyPackage, ByteView initPrivateKey,
                  ByteView leafPrivateKey, const RatchetTree* tree, const GroupPolicy& policy) {
    if (welcome.cipherSuite != kCipherSuite || keyPackage.cipherSuite != kCipherSuite) {
        refuse(MlsFault::Unsupported, "Welcome of another cipher suite");
    }
    GroupSecrets groupSecrets = welcome.decryptGroupSecrets(keyPackage.ref(), initPrivateKey);
    Bytes pskSecret = key_schedule::pskSecret(lookUpPsks(groupSecrets.psks, policy));
    GroupInfo info = welcome.decryptGroupInfo(key_schedule::welcomeSecret(groupSecrets.joinerSecret, pskSecret));
    const GroupContext& context = info.groupContext;
    if (context.version != kProtocolVersionMls10 || context.cipherSuite != kCipherSuite) {
        refuse(MlsFault::Unsupported, "group of another version or cipher suite");
    }
    if (hasDuplicateExtensionTypes(info.extensions) || hasDuplicateExtensionTypes(context.extensions)) {
        refuse(MlsFault::Invalid, "an extension type appears twice");
    }

    Group g;
    if (const Extension* carried = findExtension(info.extensions, kExtensionRatchetTree)) {
        g.tree_ = tlsDecode<RatchetTree>(carried->data);
    } else if (tree != nullptr) {
        g.tree_ = *tree;
    } else {
        refuse(MlsFault::Invalid, "the Welcome carries no ratchet tree and none was supplied");
    }
    if (!constantTimeEqual(g.tree_.treeHash(), context.treeHash))
        refuse(MlsFault::Authentication, "ratchet tree does not match the tree hash");
    const LeafNode* signer = info.signer < g.tree_.leafCount() ? g.tree_.leafNode(info.signer) : nullptr;
    if (signer == nullptr || !info.verifySignature(signer->signatureKey))
        refuse(MlsFault::Authentication, "GroupInfo signature does not verify");
    for (std::uint32_t leaf : g.tree_.occupiedLeaves()) admit(policy, *g.tree_.leafNode(leaf));
    // Leaves already in a group may have outlived their key package's lifetime.
    validateRatchetTree(g.tree_, context.groupId, &context.extensions, TimeSource{});

    std::optional<std::uint32_t> own;
    for (std::uint32_t leaf : g.tree_.occupiedLeaves()) {
        if (*g.tree_.leafNode(leaf) == keyPackage.leafNode) {
            own = leaf;
            break;
        }
    }
    if (!own) refuse(MlsFault::Invalid, "the tree holds no leaf for this key package");
    g.keys_ = TreeKemPrivate(*own, toBytes(leafPrivateKey));
    if (groupSecrets.pathSecret) {
        if (*own == info.signer) refuse(MlsFault::Invalid, "path secret sent to the committer itself");
        std::uint32_t start =
            tree_math::commonAncestor(tree_math::leafToNode(*own), tree_math::leafToNode(info.signer));
        Bytes ignoredCommitSecret =
            g.keys_.implantFrom(g.tree_, info.signer, start, groupSecrets.pathSecret->pathSecret);
        wipe(ignoredCommitSecret);
    }
    if (!g.keys_.consistentWith(g.tree_)) refuse(MlsFault::Authentication, "private keys do not match the tree");

    g.context_ = context;
    EpochSecrets secrets = key_schedule::fromJoinerSecret(groupSecrets.joinerSecret, pskSecret, tlsEncode(g.context_));
    if (!key_schedule::verifyConfirmationTag(secrets.confirmationKey, context.confirmedTranscriptHash,
                                             info.confirmationTag)) {
        refuse(MlsFault::Authentication, "GroupInfo confirmation tag does not verify");
    }
    g.interimTranscriptHash_ = transcript_hash::interim(context.confirmedTranscriptHash, info.confirmationTag);
    g.active_ = true;
    g.startEpoch(std::move(secrets), policy);
    return g;
}

GroupCommit Group::commit(const std::vector<KeyPackage>& adds, const std::vector<std::uint32_t>& removes,
                          ByteView signaturePrivateKey, ByteView authenticatedData, const GroupPolicy& policy) {
    if (!active_) refuse(MlsFault::Invalid, "this device is no longer a member");
    const std::uint32_t self = ownLeaf();
    const LeafNode* own = tree_.leafNode(self);
    if (own == nullptr) refuse(MlsFault::Invalid, "own leaf is blank");

    Group next = *this;
    next.proposals_.clear();
    Commit commit;
    std::set<std::uint32_t> removed;
    for (std::uint32_t leaf : removes) {
        if (leaf == self) refuse(MlsFault::Invalid, "a commit cannot remove its committer");
        if (leaf >= tree_.leafCount() || tree_.leafNode(leaf) == nullptr)
            refuse(MlsFault::Invalid, "removing a blank leaf");
        if (!removed.insert(leaf).second) refuse(MlsFault::Invalid, "the same leaf is removed twice");
    }
    for (std::uint32_t leaf : removes) {
        next.tree_.removeLeaf(leaf);
        commit.proposals.push_back({Proposal{RemoveProposal{leaf}}});
    }
    std::vector<std::pair<const KeyPackage*, std::uint32_t>> added;
    std::set<std::uint32_t> addedLeaves;
    for (const KeyPackage& keyPackage : adds) {
        admit(policy, keyPackage.leafNode);
        validateKeyPackage(keyPackage, policy.now);
        LeafNodeCheck check;
        check.expectedSource = LeafNodeSource::KeyPackage;
        check.tree = &next.tree_;
        check.groupExtensions = &context_.extensions;
        check.now = policy.now;
        validateLeafNode(keyPackage.leafNode, check);
        std::uint32_t leaf = next.tree_.addLeaf(keyPackage.leafNode);
        added.emplace_back(&keyPackage, leaf);
        addedLeaves.insert(leaf);
        commit.proposals.push_back({Proposal{AddProposal{keyPackage}}});
    }

    PreparedPath prepared = tree_kem::preparePath(next.tree_, self, *own, context_.groupId, signaturePrivateKey);
    GroupContext provisional = context_;
    provisional.epoch += 1;
    provisional.treeHash = next.tree_.treeHash();
    commit.path = tree_kem::encryptPath(next.tree_, prepared, tlsEncode(provisional), addedLeaves);

    FramedContent content;
    content.groupId = context_.groupId;
    content.epoch = context_.epoch;
    content.sender = Sender::member(self);
    content.authenticatedData = toBytes(authenticatedData);
    content.content = std::move(commit);
    AuthenticatedContent signedCommit = AuthenticatedContent::sign(WireFormat::PrivateMessage, std::move(content),
                                                                   signaturePrivateKey, tlsEncode(context_));

    next.context_ = std::move(provisional);
    next.context_.confirmedTranscriptHash = transcript_hash::confirmed(interimTranscriptHash_, signedCommit);
    EpochSecrets secrets =
        key_schedule::nextEpoch(secrets_.initSecret, prepared.commitSecret, {}, tlsEncode(next.context_));
    signedCommit.auth.confirmationTag =
        key_schedule::confirmationTag(secrets.confirmationKey, next.context_.confirmedTranscriptHash);
    next.interimTranscriptHash_ =
        transcript_hash::interim(next.context_.confirmedTranscriptHash, signedCommit.auth.confirmationTag);
    next.keys_ = prepared.privateKeys;

    GroupCommit result;
    if (!added.empty()) {
        // The tree always travels with the Welcome, so a member admitted by
        // anyone can build the group from the Welcome alone.
        GroupInfo info;
        info.groupContext = next.context_;
        info.extensions.push_back({kExtensionRatchetTree, tlsEncode(next.tree_)});
        info.confirmationTag = signedCommit.auth.confirmationTag;
        info.signer = self;
        info.sign(signaturePrivateKey);
        Welcome welcome = Welcome::create(secrets.welcomeSecret, info);
        for (const auto& [keyPackage, leaf] : added) {
            GroupSecrets groupSecrets;
            groupSecrets.joinerSecret = secrets.joinerSecret;
            if (auto pathSecret = prepared.pathSecretFor(leaf))
                groupSecrets.pathSecret = PathSecret{std::move(pathSecret->second)};
            welcome.addMember(*keyPackage, groupSecrets);
        }
        result.welcome = MlsMessage{kProtocolVersionMls10, std::move(welcome)};
    }
    next.startEpoch(std::move(secrets), policy);
    // Last, so a failure above leaves this epoch's ratchet untouched.
    result.commit = MlsMessage{kProtocolVersionMls10, protectPrivate(signedCommit, messageKeys_,
                                                                     secrets_.senderDataSecret, policy.paddingBlock)};
    result.next = std::move(next);
    return result;
}

MlsMessage Group::protect(ByteView plaintext, ByteView signaturePrivateKey, ByteView authenticatedData,
                          const GroupPolicy& policy) {
    if (!active_) refuse(MlsFault::Invalid, "this device is no longer a member");
    FramedContent content;
    content.groupId = context_.groupId;
    content.epoch = context_.epoch;
    content.sender = Sender::member(ownLeaf());
    content.authenticatedData = toBytes(authenticatedData);
    content.content = ApplicationData{toBytes(plaintext)};
    AuthenticatedContent signedContent = AuthenticatedContent::sign(WireFormat::PrivateMessage, std::move(content),
                                                                    signaturePrivateKey, tlsEncode(context_));
    return MlsMessage{kProtocolVersionMls10,
                      protectPrivate(signedContent, messageKeys_, secrets_.senderDataSecret, policy.paddingBlock)};
}

ReceivedMessage Group::receive(const MlsMessage& message, const GroupPolicy& policy) {
    if (!active_) refuse(MlsFault::Invalid, "this device is no longer a member");
    // The ratchets move only once the whole message has been accepted.
    SecretTree keys = messageKeys_;
    AuthenticatedContent content;
    if (const auto* privateMessage = std::get_if<PrivateMessage>(&message.body)) {
        content = unprotectPrivate(*privateMessage, keys, secrets_.senderDataSecret, context_);
    } else if (const auto* publicMessage = std::get_if<PublicMessage>(&message.body)) {
        if (!policy.acceptPublicHandshakes) refuse(MlsFault::Unsupported, "handshake messages must arrive encrypted");
        content = unprotectPublic(*publicMessage, secrets_.membershipKey, context_);
    } else {
        refuse(MlsFault::Invalid, "not a group message");
    }
    if (content.content.sender.type != SenderType::Member) refuse(MlsFault::Unsupported, "sender is not a member");
    const std::uint32_t sender = content.content.sender.index;
    const LeafNode* senderLeaf = sender < tree_.leafCount() ? tree_.leafNode(sender) : nullptr;
    if (senderLeaf == nullptr) refuse(MlsFault::Invalid, "sender leaf is blank");
    if (sender == ownLeaf()) refuse(MlsFault::Invalid, "a message from this device itself");
    verifyContentSignature(content, senderLeaf->signatureKey, context_);

    ReceivedMessage received;
    received.type = content.content.contentType();
    received.sender = sender;
    received.senderCredential = senderLeaf->credential;
    received.authenticatedData = content.content.authenticatedData;
    switch (received.type) {
        case ContentType::Application:
            received.applicationData = std::move(std::get<ApplicationData>(content.content.content).data);
            break;
        case ContentType::Proposal:
            proposals_.push_back(
                {makeProposalRef(tlsEncode(content)), sender, std::get<Proposal>(content.content.content)});
            break;
        case ContentType::Commit:
            received.next = stageCommit(content, policy);
            break;
    }
    messageKeys_ = std::move(keys);
    return received;
}

Group Group::stageCommit(const AuthenticatedContent& content, const GroupPolicy& policy) const {
    const Commit& commit = std::get<Commit>(content.content.content);
    const std::uint32_t committer = content.content.sender.index;
    const std::uint32_t self = ownLeaf();

    // Resolve references and check the list (RFC 9420 section 12.2).
    struct Entry {
        const Proposal* proposal;
        std::uint32_t sender;
        bool byReference;
    };
    std::vector<Entry> entries;
    for (const ProposalOrRef& item : commit.proposals) {
        if (const auto* proposal = std::get_if<Proposal>(&item.value)) {
            entries.push_back({proposal, committer, false});
            continue;
        }
        const Bytes& ref = std::get<ProposalRef>(item.value).value;
        auto cached =
            std::find_if(proposals_.begin(), proposals_.end(), [&](const CachedProposal& p) { return p.ref == ref; });
        if (cached == proposals_.end()) refuse(MlsFault::Invalid, "commit names an unknown proposal");
        entries.push_back({&cached->proposal, cached->sender, true});
    }

    bool pathRequired = entries.empty();
    std::set<std::uint32_t> touched;
    std::vector<std::pair<const LeafNode*, std::uint32_t>> updates;
    std::vector<std::uint32_t> removes;
    std::vector<const KeyPackage*> adds;
    std::vector<PreSharedKeyId> psks;
    const ExtensionList* newExtensions = nullptr;
    for (const Entry& entry : entries) {
        const Proposal& proposal = *entry.proposal;
        switch (proposal.type()) {
            case kProposalAdd:
                adds.push_back(&std::get<AddProposal>(proposal.content).keyPackage);
                break;
            case kProposalUpdate:
                if (!entry.byReference || entry.sender == committer)
                    refuse(MlsFault::Invalid, "commit carries an update of its committer");
                if (entry.sender == self)
                    refuse(MlsFault::Unsupported, "commit applies an update this device never proposed");
                if (!touched.insert(entry.sender).second) refuse(MlsFault::Invalid, "two changes to the same leaf");
                updates.emplace_back(&std::get<UpdateProposal>(proposal.content).leafNode, entry.sender);
                pathRequired = true;
                break;
            case kProposalRemove: {
                std::uint32_t leaf = std::get<RemoveProposal>(proposal.content).removed;
                if (leaf >= tree_.leafCount() || tree_.leafNode(leaf) == nullptr)
                    refuse(MlsFault::Invalid, "commit removes a blank leaf");
                if (leaf == committer) refuse(MlsFault::Invalid, "commit removes its committer");
                if (!touched.insert(leaf).second) refuse(MlsFault::Invalid, "two changes to the same leaf");
                removes.push_back(leaf);
                pathRequired = true;
                break;
            }
            case kProposalPsk:
                psks.push_back(std::get<PreSharedKeyProposal>(proposal.content).psk);
                break;
            case kProposalGroupContextExtensions:
                if (!policy.acceptGroupContextExtensions)
                    refuse(MlsFault::Unsupported, "group context extensions cannot be changed");
                if (newExtensions != nullptr) refuse(MlsFault::Invalid, "two group context extension proposals");
                newExtensions = &std::get<GroupContextExtensionsProposal>(proposal.content).extensions;
                if (hasDuplicateExtensionTypes(*newExtensions))
                    refuse(MlsFault::Invalid, "an extension type appears twice");
                pathRequired = true;
                break;
            case kProposalReInit:
                refuse(MlsFault::Unsupported, "reinitialisation is not supported");
            default:
                refuse(MlsFault::Invalid, "external init in a member's commit");
        }
    }
    if (pathRequired && !commit.path) refuse(MlsFault::Invalid, "commit lacks the update path it needs");
    const ExtensionList& extensions = newExtensions != nullptr ? *newExtensions : context_.extensions;

    // Apply (RFC 9420 section 12.3): updates, removes, then adds in order.
    Group next = *this;
    next.proposals_.clear();
    for (const auto& [leaf, sender] : updates) {
        admit(policy, *leaf);
        LeafNodeCheck check;
        check.expectedSource = LeafNodeSource::Update;
        check.groupId = context_.groupId;
        check.leafIndex = sender;
        check.tree = &next.tree_;
        check.replacing = sender;
        check.groupExtensions = &extensions;
        validateLeafNode(*leaf, check);
        next.tree_.updateLeaf(sender, *leaf);
    }
    for (std::uint32_t leaf : removes) next.tree_.removeLeaf(leaf);
    std::set<std::uint32_t> addedLeaves;
    for (const KeyPackage* keyPackage : adds) {
        admit(policy, keyPackage->leafNode);
        validateKeyPackage(*keyPackage, policy.now);
        LeafNodeCheck check;
        check.expectedSource = LeafNodeSource::KeyPackage;
        check.tree = &next.tree_;
        check.groupExtensions = &extensions;
        check.now = policy.now;
        validateLeafNode(keyPackage->leafNode, check);
        addedLeaves.insert(next.tree_.addLeaf(keyPackage->leafNode));
    }
    if (newExtensions != nullptr) checkRequiredCapabilities(next.tree_, extensions);
    std::vector<PskInput> pskInputs = lookUpPsks(psks, policy);

    GroupContext provisional = context_;
    provisional.epoch += 1;
    provisional.extensions = extensions;

    if (touched.count(self) != 0) {
        // Removed: the group stays known, without keys, in the epoch that no
        // longer includes this device.
        if (commit.path) tree_kem::mergePath(next.tree_, committer, *commit.path);
        provisional.treeHash = next.tree_.treeHash();
        next.context_ = std::move(provisional);
        next.active_ = false;
        next.keys_ = TreeKemPrivate();
        next.secrets_ = EpochSecrets();
        next.messageKeys_ = SecretTree();
        next.interimTranscriptHash_.clear();
        return next;
    }

    Bytes commitSecret;
    if (commit.path) {
        const UpdatePath& path = *commit.path;
        admit(policy, path.leafNode);
        LeafNodeCheck check;
        check.expectedSource = LeafNodeSource::Commit;
        check.groupId = context_.groupId;
        check.leafIndex = committer;
        check.tree = &next.tree_;
        check.replacing = committer;
        check.groupExtensions = &extensions;
        validateLeafNode(path.leafNode, check);
        if (next.tree_.leafNode(committer)->encryptionKey == path.leafNode.encryptionKey) {
            refuse(MlsFault::Invalid, "update path keeps the committer's encryption key");
        }
        std::set<Bytes> keysInTree;
        for (std::uint32_t node = 0; node < next.tree_.width(); ++node) {
            if (!next.tree_.isBlank(node)) keysInTree.insert(next.tree_.node(node)->encryptionKey());
        }
        for (const UpdatePathNode& node : path.nodes) {
            if (keysInTree.count(node.encryptionKey) != 0)
                refuse(MlsFault::Invalid, "update path reuses a key of the tree");
        }
        tree_kem::mergePath(next.tree_, committer, path);
        provisional.treeHash = next.tree_.treeHash();
        DecryptedPath decrypted =
            tree_kem::decryptPath(next.tree_, next.keys_, committer, path, tlsEncode(provisional), addedLeaves);
        commitSecret = std::move(decrypted.commitSecret);
    } else {
        provisional.treeHash = next.tree_.treeHash();
        next.keys_.prune(next.tree_);
    }

    next.context_ = std::move(provisional);
    next.context_.confirmedTranscriptHash = transcript_hash::confirmed(interimTranscriptHash_, content);
    EpochSecrets secrets = key_schedule::nextEpoch(secrets_.initSecret, commitSecret,
                                                   key_schedule::pskSecret(pskInputs), tlsEncode(next.context_));
    if (!key_schedule::verifyConfirmationTag(secrets.confirmationKey, next.context_.confirmedTranscriptHash,
                                             content.auth.confirmationTag)) {
        refuse(MlsFault::Authentication, "commit confirmation tag does not verify");
    }
    next.interimTranscriptHash_ =
        transcript_hash::interim(next.context_.confirmedTranscriptHash, content.auth.confirmationTag);
    next.startEpoch(std::move(secrets), policy);
    return next;
}

void Group::encode(TlsWriter& w) const {
    w.u8(active_ ? 1 : 0);
    context_.encode(w);
    tree_.encode(w);
    if (active_) {
        keys_.encode(w);
        secrets_.encode(w);
        messageKeys_.encode(w);
        w.opaque(interimTranscriptHash_);
    }
    w.vector([&](TlsWriter& v) {
        for (const CachedProposal& p : proposals_) {
            v.opaque(p.ref);
            v.u32(p.sender);
            p.proposal.encode(v);
        }
    });
}

Group Group::decode(TlsReader& r) {
    Group g;
    std::uint8_t active = r.u8();
    if (active > 1) refuse(MlsFault::Malformed, "group record: bad active flag");
    g.active_ = active == 1;
    g.context_ = GroupContext::decode(r);
    g.tree_ = RatchetTree::decode(r);
    if (g.active_) {
        g.keys_ = TreeKemPrivate::decode(r);
        g.secrets_ = EpochSecrets::decode(r);
        g.messageKeys_ = SecretTree::decode(r);
        g.interimTranscriptHash_ = r.opaque();
        if (g.tree_.leafNode(g.keys_.leaf()) == nullptr) refuse(MlsFault::Malformed, "group record: own leaf is blank");
        if (g.messageKeys_.leafCount() != g.tree_.leafCount())
            refuse(MlsFault::Malformed, "group record: ratchets do not fit the tree");
    }
    TlsReader proposals = r.vector();
    while (!proposals.empty()) {
        CachedProposal p;
        p.ref = proposals.opaque();
        p.sender = proposals.u32();
        p.proposal = Proposal::decode(proposals);
        g.proposals_.push_back(std::move(p));
    }
    return g;
}

}  // namespace tavik::mls
