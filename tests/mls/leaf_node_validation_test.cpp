#include <gtest/gtest.h>

#include <functional>

#include "fault_of.h"
#include "mls/key_package_validation.h"
#include "mls/leaf_node_validation.h"
#include "mls_test_member.h"

namespace tavik::mls {
namespace {

TimeSource at(std::uint64_t seconds) {
    return [seconds] { return seconds; };
}

using test::faultOf;

TEST(MlsKeyPackageValidation, LifetimeIsCheckedAgainstTheInjectedClock) {
    test::TestMember alice = test::makeMember("alice", 1000, 2000);
    EXPECT_NO_THROW(validateKeyPackage(alice.keyPackage, at(1000)));
    EXPECT_NO_THROW(validateKeyPackage(alice.keyPackage, at(2000)));
    EXPECT_EQ(faultOf([&] { validateKeyPackage(alice.keyPackage, at(999)); }), MlsFault::Invalid);
    EXPECT_EQ(faultOf([&] { validateKeyPackage(alice.keyPackage, at(2001)); }), MlsFault::Invalid);
    EXPECT_NO_THROW(validateKeyPackage(alice.keyPackage, {}));  // no clock, no lifetime check
    EXPECT_EQ(faultOf([&] { validateKeyPackage(alice.keyPackage, at(1500), 500); }), MlsFault::Invalid);
}

TEST(MlsKeyPackageValidation, RefusesBrokenPackages) {
    test::TestMember alice = test::makeMember("alice");
    struct Case {
        const char* name;
        std::function<void(KeyPackage&)> breakIt;
        MlsFault fault;
    };
    const Case cases[] = {
        {"signature bit", [](KeyPackage& k) { k.signature[0] ^= 1; }, MlsFault::Authentication},
        {"leaf signature bit", [](KeyPackage& k) { k.leafNode.signature[5] ^= 1; }, MlsFault::Authentication},
        {"cipher suite", [](KeyPackage& k) { k.cipherSuite = 2; }, MlsFault::Invalid},
        {"version", [](KeyPackage& k) { k.version = 2; }, MlsFault::Invalid},
        {"init equals encryption key", [](KeyPackage& k) { k.initKey = k.leafNode.encryptionKey; }, MlsFault::Invalid},
    };
    for (const auto& c : cases) {
        KeyPackage broken = alice.keyPackage;
        c.breakIt(broken);
        // Re-sign where the break is not about the signature, so the rule itself is what fails.
        if (c.fault == MlsFault::Invalid) broken.sign(alice.signaturePrivate);
        EXPECT_EQ(faultOf([&] { validateKeyPackage(broken, at(1500)); }), c.fault) << c.name;
    }
}

TEST(MlsLeafNodeValidation, SourceCapabilitiesAndUniquenessInATree) {
    test::TestMember alice = test::makeMember("alice");
    test::TestMember bob = test::makeMember("bob");
    RatchetTree tree(alice.keyPackage.leafNode);

    LeafNodeCheck check;
    check.expectedSource = LeafNodeSource::KeyPackage;
    check.tree = &tree;
    EXPECT_NO_THROW(validateLeafNode(bob.keyPackage.leafNode, check));

    check.expectedSource = LeafNodeSource::Update;
    EXPECT_EQ(faultOf([&] { validateLeafNode(bob.keyPackage.leafNode, check); }), MlsFault::Invalid);
    check.expectedSource = LeafNodeSource::KeyPackage;

    // Bob reusing Alice's encryption key.
    LeafNode copycat = bob.keyPackage.leafNode;
    copycat.encryptionKey = alice.keyPackage.leafNode.encryptionKey;
    copycat.sign(bob.signaturePrivate);
    EXPECT_EQ(faultOf([&] { validateLeafNode(copycat, check); }), MlsFault::Invalid);

    // An extension that its capabilities do not list.
    LeafNode extended = bob.keyPackage.leafNode;
    extended.extensions.push_back({0x0a0a, toBytes("x")});
    extended.sign(bob.signaturePrivate);
    EXPECT_EQ(faultOf([&] { validateLeafNode(extended, check); }), MlsFault::Invalid);
    extended.capabilities.extensions.push_back(0x0a0a);
    extended.sign(bob.signaturePrivate);
    EXPECT_NO_THROW(validateLeafNode(extended, check));

    // A group that requires an extension type bob does not support.
    RequiredCapabilities required;
    required.extensionTypes = {0x0b0b};
    ExtensionList groupExtensions{{kExtensionRequiredCapabilities, tlsEncode(required)}};
    check.groupExtensions = &groupExtensions;
    EXPECT_EQ(faultOf([&] { validateLeafNode(bob.keyPackage.leafNode, check); }), MlsFault::Invalid);
}

TEST(MlsLeafNodeValidation, UpdateLeavesAreBoundToGroupAndLeaf) {
    test::TestMember alice = test::makeMember("alice");
    LeafNode update = alice.keyPackage.leafNode;
    update.source = LeafNodeSource::Update;
    update.encryptionKey = hpke::generateKeyPair().publicKey;
    update.sign(alice.signaturePrivate, toBytes("room"), 3);

    LeafNodeCheck check;
    check.expectedSource = LeafNodeSource::Update;
    check.groupId = toBytes("room");
    check.leafIndex = 3;
    EXPECT_NO_THROW(validateLeafNode(update, check));
    check.leafIndex = 2;
    EXPECT_EQ(faultOf([&] { validateLeafNode(update, check); }), MlsFault::Authentication);
    check.leafIndex = 3;
    check.groupId = toBytes("other room");
    EXPECT_EQ(faultOf([&] { validateLeafNode(update, check); }), MlsFault::Authentication);
}

}  // namespace
}  // namespace tavik::mls
