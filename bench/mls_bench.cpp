// MLS throughput: HPKE, message protection and commits in a 100-member group.
#include <benchmark/benchmark.h>

#include "mls/crypto.h"
#include "mls/hpke.h"
#include "mls/key_schedule.h"
#include "mls/message_protection.h"
#include "mls/transcript_hash.h"
#include "mls/tree_kem.h"

namespace {

using namespace tavik::mls;

struct Device {
    Bytes signaturePrivate;
    hpke::KeyPair encryption;
    LeafNode leaf;
};

Device makeDevice(int n) {
    Device d;
    d.signaturePrivate = crypto::randomBytes(32);
    d.encryption = hpke::generateKeyPair();
    d.leaf.encryptionKey = d.encryption.publicKey;
    d.leaf.signatureKey = crypto::ed25519PublicKey(d.signaturePrivate);
    d.leaf.credential = Credential::basic(toBytes("device-" + std::to_string(n)));
    d.leaf.capabilities.versions = {kProtocolVersionMls10};
    d.leaf.capabilities.cipherSuites = {kCipherSuite};
    d.leaf.capabilities.credentials = {kCredentialBasic};
    d.leaf.lifetime = {0, UINT64_MAX};
    d.leaf.sign(d.signaturePrivate);
    return d;
}

void BM_HpkeSealOpen(benchmark::State& state) {
    hpke::KeyPair recipient = hpke::generateKeyPair();
    Bytes info = toBytes("info");
    Bytes plaintext = crypto::randomBytes(64);
    for (auto _ : state) {
        hpke::Sealed sealed = hpke::sealBase(recipient.publicKey, info, {}, plaintext);
        benchmark::DoNotOptimize(hpke::openBase(sealed.enc, recipient.privateKey, info, {}, sealed.ciphertext));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HpkeSealOpen);

void BM_PrivateMessageProtectUnprotect1KiB(benchmark::State& state) {
    GroupContext context;
    context.groupId = toBytes("room");
    context.epoch = 7;
    Bytes encryptionSecret = crypto::randomBytes(32);
    Bytes senderDataSecret = crypto::randomBytes(32);
    Bytes signer = crypto::randomBytes(32);
    FramedContent content;
    content.groupId = context.groupId;
    content.epoch = context.epoch;
    content.sender = Sender::member(1);
    content.content = ApplicationData{crypto::randomBytes(1024)};
    AuthenticatedContent signedContent =
        AuthenticatedContent::sign(WireFormat::PrivateMessage, content, signer, tlsEncode(context));
    // A forward limit as large as the run, so the receiver follows every step.
    SecretTreeLimits limits{5, UINT32_MAX};
    SecretTree sender(2, encryptionSecret, limits);
    SecretTree receiver(2, encryptionSecret, limits);
    for (auto _ : state) {
        PrivateMessage m = protectPrivate(signedContent, sender, senderDataSecret, 256);
        benchmark::DoNotOptimize(unprotectPrivate(m, receiver, senderDataSecret, context));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PrivateMessageProtectUnprotect1KiB);

// 100 members added without commits since: every parent is blank, so the
// path secrets go to each member's leaf, the costliest case.
struct HundredMembers {
    std::vector<Device> devices;
    RatchetTree tree;
    GroupContext context;
    EpochSecrets secrets;
    Bytes interim;

    HundredMembers() {
        for (int i = 0; i < 100; ++i) devices.push_back(makeDevice(i));
        tree = RatchetTree(devices[0].leaf);
        for (int i = 1; i < 100; ++i) tree.addLeaf(devices[i].leaf);
        context.groupId = toBytes("room");
        context.treeHash = tree.treeHash();
        secrets = key_schedule::nextEpoch(crypto::randomBytes(32), {}, {}, tlsEncode(context));
        interim = crypto::randomBytes(32);
    }
};

struct BuiltCommit {
    RatchetTree tree;
    GroupContext provisional;
    AuthenticatedContent content;
};

BuiltCommit buildCommit(const HundredMembers& g, std::uint32_t committer) {
    BuiltCommit out{g.tree, g.context, {}};
    PreparedPath prepared = tree_kem::preparePath(out.tree, committer, *g.tree.leafNode(committer), g.context.groupId,
                                                  g.devices[committer].signaturePrivate);
    out.provisional.epoch += 1;
    out.provisional.treeHash = out.tree.treeHash();
    Commit commit;
    commit.path = tree_kem::encryptPath(out.tree, prepared, tlsEncode(out.provisional), {});
    FramedContent framed;
    framed.groupId = g.context.groupId;
    framed.epoch = g.context.epoch;
    framed.sender = Sender::member(committer);
    framed.content = std::move(commit);
    out.content = AuthenticatedContent::sign(WireFormat::PrivateMessage, std::move(framed),
                                             g.devices[committer].signaturePrivate, tlsEncode(g.context));
    out.provisional.confirmedTranscriptHash = transcript_hash::confirmed(g.interim, out.content);
    EpochSecrets next =
        key_schedule::nextEpoch(g.secrets.initSecret, prepared.commitSecret, {}, tlsEncode(out.provisional));
    out.content.auth.confirmationTag =
        key_schedule::confirmationTag(next.confirmationKey, out.provisional.confirmedTranscriptHash);
    return out;
}

void BM_CommitWithUpdatePath100Members(benchmark::State& state) {
    HundredMembers group;
    for (auto _ : state) benchmark::DoNotOptimize(buildCommit(group, 0));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CommitWithUpdatePath100Members)->Unit(benchmark::kMillisecond);

void BM_ProcessCommitWithUpdatePath100Members(benchmark::State& state) {
    HundredMembers group;
    BuiltCommit commit = buildCommit(group, 0);
    const UpdatePath& path = *std::get<Commit>(commit.content.content.content).path;
    TreeKemPrivate receiver(57, group.devices[57].encryption.privateKey);
    for (auto _ : state) {
        RatchetTree tree = group.tree;
        tree_kem::mergePath(tree, 0, path);
        GroupContext provisional = group.context;
        provisional.epoch += 1;
        provisional.treeHash = tree.treeHash();
        TreeKemPrivate mine = receiver;
        benchmark::DoNotOptimize(tree_kem::decryptPath(tree, mine, 0, path, tlsEncode(provisional), {}));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProcessCommitWithUpdatePath100Members)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
