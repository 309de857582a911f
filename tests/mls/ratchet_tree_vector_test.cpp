#include <gtest/gtest.h>

#include <algorithm>

#include "mls/leaf_node_validation.h"
#include "mls/proposal.h"
#include "mls/ratchet_tree.h"
#include "mls/tree_math.h"
#include "support/mls_vectors.h"

namespace tavik::mls {
namespace {

class TreeValidationVectors : public ::testing::TestWithParam<int> {};

TEST_P(TreeValidationVectors, HashesResolutionsSignaturesAndParentHashes) {
    const auto& v = test::vectorAt("tree-validation.json", GetParam());
    ASSERT_EQ(v.at("cipher_suite").get<int>(), 1);
    Bytes encoded = test::hexField(v, "tree");
    RatchetTree tree = tlsDecode<RatchetTree>(encoded);
    EXPECT_EQ(tlsEncode(tree), encoded);

    std::vector<Bytes> hashes = tree.treeHashes();
    const auto& expectedHashes = v.at("tree_hashes");
    ASSERT_EQ(hashes.size(), expectedHashes.size());
    for (std::size_t i = 0; i < hashes.size(); ++i)
        EXPECT_EQ(hexEncode(hashes[i]), expectedHashes[i].get<std::string>()) << i;

    const auto& resolutions = v.at("resolutions");
    for (std::uint32_t i = 0; i < tree.width(); ++i) {
        EXPECT_EQ(tree.resolution(i), resolutions[i].get<std::vector<std::uint32_t>>()) << i;
    }
    EXPECT_TRUE(tree.parentHashesValid());
    // The vectors' lifetimes have long passed; validity in place is what counts.
    EXPECT_NO_THROW(validateRatchetTree(tree, test::hexField(v, "group_id"), nullptr, {}));
}

INSTANTIATE_TEST_SUITE_P(Vectors, TreeValidationVectors,
                         ::testing::ValuesIn(test::vectorCases("tree-validation.json")));

class TreeOperationsVectors : public ::testing::TestWithParam<int> {};

TEST_P(TreeOperationsVectors, ProposalTurnsTreeBeforeIntoTreeAfter) {
    const auto& v = test::vectorAt("tree-operations.json", GetParam());
    RatchetTree tree = tlsDecode<RatchetTree>(test::hexField(v, "tree_before"));
    EXPECT_EQ(hexEncode(tree.treeHash()), v.at("tree_hash_before").get<std::string>());

    Proposal proposal = tlsDecode<Proposal>(test::hexField(v, "proposal"));
    std::uint32_t sender = v.at("proposal_sender").get<std::uint32_t>();
    if (const auto* add = std::get_if<AddProposal>(&proposal.content)) {
        tree.addLeaf(add->keyPackage.leafNode);
    } else if (const auto* update = std::get_if<UpdateProposal>(&proposal.content)) {
        tree.updateLeaf(sender, update->leafNode);
    } else if (const auto* remove = std::get_if<RemoveProposal>(&proposal.content)) {
        tree.removeLeaf(remove->removed);
    } else {
        FAIL() << "unexpected proposal type " << proposal.type();
    }
    EXPECT_EQ(hexEncode(tlsEncode(tree)), v.at("tree_after").get<std::string>());
    EXPECT_EQ(hexEncode(tree.treeHash()), v.at("tree_hash_after").get<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Vectors, TreeOperationsVectors,
                         ::testing::ValuesIn(test::vectorCases("tree-operations.json")));

// A tree from the vectors with some structure to break.
RatchetTree sampleTree(Bytes* groupId) {
    const auto& v = test::vectorAt("tree-validation.json", 3);
    *groupId = test::hexField(v, "group_id");
    return tlsDecode<RatchetTree>(test::hexField(v, "tree"));
}

TEST(MlsRatchetTree, ValidationCatchesTamperedTrees) {
    Bytes groupId;
    RatchetTree tree = sampleTree(&groupId);
    ASSERT_NO_THROW(validateRatchetTree(tree, groupId, nullptr, {}));

    // Another group's id breaks every in-group leaf signature.
    {
        Bytes otherGroup = groupId;
        otherGroup[0] ^= 1;
        bool hasGroupBoundLeaf = false;
        for (std::uint32_t leaf : tree.occupiedLeaves())
            hasGroupBoundLeaf |= tree.leafNode(leaf)->source != LeafNodeSource::KeyPackage;
        ASSERT_TRUE(hasGroupBoundLeaf);
        EXPECT_THROW(validateRatchetTree(tree, otherGroup, nullptr, {}), MlsError);
    }
    // A changed parent key breaks the parent-hash chain through it.
    for (std::uint32_t index = 1; index < tree.width(); index += 2) {
        if (tree.parentNode(index) == nullptr) continue;
        RatchetTree tampered = tree;
        tampered.mutableParentNode(index)->encryptionKey[0] ^= 1;
        EXPECT_FALSE(tampered.parentHashesValid()) << index;
        break;
    }
    // A leaf with a flipped signature bit.
    {
        RatchetTree tampered = tree;
        std::uint32_t leaf = tree.occupiedLeaves().front();
        LeafNode node = *tree.leafNode(leaf);
        node.signature[3] ^= 0x10;
        tampered.setLeaf(leaf, node);
        EXPECT_THROW(validateRatchetTree(tampered, groupId, nullptr, {}), MlsError);
    }
}

TEST(MlsRatchetTree, AddFillsTheLeftmostBlankAndMarksItUnmerged) {
    Bytes groupId;
    RatchetTree tree = sampleTree(&groupId);
    std::uint32_t before = tree.leafCount();
    std::vector<std::uint32_t> occupied = tree.occupiedLeaves();
    LeafNode newcomer = *tree.leafNode(occupied.back());
    newcomer.encryptionKey[0] ^= 0xff;
    // Fill every free leaf, then one more: the tree doubles.
    std::uint32_t free = before - static_cast<std::uint32_t>(occupied.size());
    for (std::uint32_t i = 0; i < free; ++i) tree.addLeaf(newcomer);
    EXPECT_EQ(tree.leafCount(), before);
    std::uint32_t placed = tree.addLeaf(newcomer);
    EXPECT_EQ(placed, before);
    EXPECT_EQ(tree.leafCount(), before * 2);
    for (std::uint32_t ancestor : tree_math::directPath(tree_math::leafToNode(placed), tree.leafCount())) {
        if (const ParentNode* p = tree.parentNode(ancestor)) {
            EXPECT_TRUE(std::binary_search(p->unmergedLeaves.begin(), p->unmergedLeaves.end(), placed));
        }
    }
    tree.removeLeaf(placed);
    EXPECT_EQ(tree.leafCount(), before);
}

}  // namespace
}  // namespace tavik::mls
