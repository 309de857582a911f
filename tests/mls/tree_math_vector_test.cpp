#include <gtest/gtest.h>

#include "mls/tree_math.h"
#include "support/mls_vectors.h"

namespace tavik::mls {
namespace {

class TreeMathVectors : public ::testing::TestWithParam<int> {};

// null in the vector means the relation does not exist for that node.
void expectRelation(const nlohmann::json& expected, std::uint32_t node, bool exists, std::uint32_t value,
                    const char* name) {
    if (expected.is_null()) {
        EXPECT_FALSE(exists) << name << " of " << node;
    } else {
        ASSERT_TRUE(exists) << name << " of " << node;
        EXPECT_EQ(value, expected.get<std::uint32_t>()) << name << " of " << node;
    }
}

TEST_P(TreeMathVectors, RelationsOfEveryNode) {
    const auto& v = test::vectorAt("tree-math.json", GetParam());
    std::uint32_t leaves = v.at("n_leaves").get<std::uint32_t>();
    std::uint32_t width = v.at("n_nodes").get<std::uint32_t>();
    EXPECT_EQ(tree_math::nodeWidth(leaves), width);
    std::uint32_t root = tree_math::root(leaves);
    EXPECT_EQ(root, v.at("root").get<std::uint32_t>());
    for (std::uint32_t x = 0; x < width; ++x) {
        bool parentNode = !tree_math::isLeaf(x);
        expectRelation(v.at("left")[x], x, parentNode, parentNode ? tree_math::left(x) : 0, "left");
        expectRelation(v.at("right")[x], x, parentNode, parentNode ? tree_math::right(x) : 0, "right");
        bool notRoot = x != root;
        expectRelation(v.at("parent")[x], x, notRoot, notRoot ? tree_math::parent(x, leaves) : 0, "parent");
        expectRelation(v.at("sibling")[x], x, notRoot, notRoot ? tree_math::sibling(x, leaves) : 0, "sibling");
    }
}

INSTANTIATE_TEST_SUITE_P(Vectors, TreeMathVectors, ::testing::ValuesIn(test::vectorCases("tree-math.json")));

TEST(MlsTreeMath, CommonAncestorAndPaths) {
    // Eight leaves: root 7, leaves 0..14 even.
    EXPECT_EQ(tree_math::commonAncestor(0, 2), 1u);
    EXPECT_EQ(tree_math::commonAncestor(0, 6), 3u);
    EXPECT_EQ(tree_math::commonAncestor(4, 14), 7u);
    EXPECT_EQ(tree_math::directPath(4, 8), (std::vector<std::uint32_t>{5, 3, 7}));
    EXPECT_EQ(tree_math::copath(4, 8), (std::vector<std::uint32_t>{6, 1, 11}));
    EXPECT_TRUE(tree_math::directPath(0, 1).empty());
}

}  // namespace
}  // namespace tavik::mls
