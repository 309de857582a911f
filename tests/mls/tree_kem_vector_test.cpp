#include <gtest/gtest.h>

#include <map>

#include "mls/group_context.h"
#include "mls/leaf_node_validation.h"
#include "mls/tree_kem.h"
#include "support/mls_vectors.h"

namespace tavik::mls {
namespace {

using test::hexField;

class TreeKemVectors : public ::testing::TestWithParam<int> {};

TEST_P(TreeKemVectors, PathsDecryptForEveryMemberAndFreshPathsRoundTrip) {
    const auto& v = test::vectorAt("treekem.json", GetParam());
    Bytes groupId = hexField(v, "group_id");
    RatchetTree tree = tlsDecode<RatchetTree>(hexField(v, "ratchet_tree"));
    ASSERT_NO_THROW(validateRatchetTree(tree, groupId, nullptr, {}));

    std::map<std::uint32_t, TreeKemPrivate> privates;
    std::map<std::uint32_t, Bytes> signers;
    for (const auto& info : v.at("leaves_private")) {
        std::uint32_t leaf = info.at("index").get<std::uint32_t>();
        TreeKemPrivate priv(leaf, hexField(info, "encryption_priv"));
        for (const auto& ps : info.at("path_secrets"))
            priv.addPathSecret(ps.at("node").get<std::uint32_t>(), hexField(ps, "path_secret"));
        EXPECT_TRUE(priv.consistentWith(tree)) << "leaf " << leaf;
        EXPECT_EQ(tlsDecode<TreeKemPrivate>(tlsEncode(priv)), priv);
        privates.emplace(leaf, std::move(priv));
        signers.emplace(leaf, hexField(info, "signature_priv"));
    }

    auto contextFor = [&](const RatchetTree& t) {
        GroupContext context;
        context.groupId = groupId;
        context.epoch = v.at("epoch").get<std::uint64_t>();
        context.treeHash = t.treeHash();
        context.confirmedTranscriptHash = hexField(v, "confirmed_transcript_hash");
        return tlsEncode(context);
    };

    for (const auto& info : v.at("update_paths")) {
        std::uint32_t sender = info.at("sender").get<std::uint32_t>();
        SCOPED_TRACE("sender " + std::to_string(sender));
        UpdatePath path = tlsDecode<UpdatePath>(hexField(info, "update_path"));

        RatchetTree merged = tree;
        ASSERT_NO_THROW(tree_kem::mergePath(merged, sender, path));
        EXPECT_EQ(merged.treeHash(), hexField(info, "tree_hash_after"));
        EXPECT_TRUE(merged.parentHashesValid());
        Bytes context = contextFor(merged);

        for (const auto& [leaf, priv] : privates) {
            if (leaf == sender) continue;
            TreeKemPrivate mine = priv;
            DecryptedPath got = tree_kem::decryptPath(merged, mine, sender, path, context, {});
            EXPECT_EQ(got.commitSecret, hexField(info, "commit_secret")) << "leaf " << leaf;
            EXPECT_EQ(hexEncode(got.pathSecret), info.at("path_secrets")[leaf].get<std::string>()) << "leaf " << leaf;
            EXPECT_TRUE(mine.consistentWith(merged));
        }

        // A fresh path from the same sender reaches every other member.
        RatchetTree committed = tree;
        PreparedPath prepared =
            tree_kem::preparePath(committed, sender, *tree.leafNode(sender), groupId, signers.at(sender));
        EXPECT_TRUE(committed.parentHashesValid());
        Bytes freshContext = contextFor(committed);
        UpdatePath fresh = tree_kem::encryptPath(committed, prepared, freshContext, {});
        EXPECT_TRUE(prepared.privateKeys.consistentWith(committed));
        for (const auto& [leaf, priv] : privates) {
            if (leaf == sender) continue;
            RatchetTree theirs = tree;
            tree_kem::mergePath(theirs, sender, fresh);
            EXPECT_EQ(theirs, committed);
            TreeKemPrivate mine = priv;
            EXPECT_EQ(tree_kem::decryptPath(theirs, mine, sender, fresh, freshContext, {}).commitSecret,
                      prepared.commitSecret);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Vectors, TreeKemVectors, ::testing::ValuesIn(test::vectorCases("treekem.json")));

TEST(MlsTreeKem, TamperedPathsAreRefused) {
    const auto& v = test::vectorAt("treekem.json", 2);
    RatchetTree tree = tlsDecode<RatchetTree>(hexField(v, "ratchet_tree"));
    const auto& info = v.at("update_paths")[0];
    std::uint32_t sender = info.at("sender").get<std::uint32_t>();
    UpdatePath path = tlsDecode<UpdatePath>(hexField(info, "update_path"));

    UpdatePath otherKey = path;
    otherKey.nodes.back().encryptionKey[0] ^= 1;  // breaks the leaf's parent hash
    RatchetTree t1 = tree;
    EXPECT_THROW(tree_kem::mergePath(t1, sender, otherKey), MlsError);

    UpdatePath shortPath = path;
    shortPath.nodes.pop_back();
    RatchetTree t2 = tree;
    EXPECT_THROW(tree_kem::mergePath(t2, sender, shortPath), MlsError);

    // Decrypting under another group context fails the HPKE open.
    RatchetTree merged = tree;
    tree_kem::mergePath(merged, sender, path);
    const auto& receiver = v.at("leaves_private")[1];
    TreeKemPrivate mine(receiver.at("index").get<std::uint32_t>(), hexField(receiver, "encryption_priv"));
    for (const auto& ps : receiver.at("path_secrets"))
        mine.addPathSecret(ps.at("node").get<std::uint32_t>(), hexField(ps, "path_secret"));
    TreeKemPrivate before = mine;
    EXPECT_THROW(tree_kem::decryptPath(merged, mine, sender, path, toBytes("not the context"), {}), MlsError);
    EXPECT_EQ(mine, before);
}

}  // namespace
}  // namespace tavik::mls
