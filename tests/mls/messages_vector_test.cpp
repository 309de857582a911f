#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "mls/commit.h"
#include "mls/mls_message.h"
#include "mls/proposal.h"
#include "mls/ratchet_tree.h"
#include "mls/welcome.h"
#include "support/mls_vectors.h"

namespace tavik::mls {
namespace {

// Decodes exactly one value and encodes it again.
using RoundTrip = std::function<Bytes(ByteView)>;

template <class T>
Bytes roundTrip(ByteView bytes) {
    return tlsEncode(tlsDecode<T>(bytes));
}

// Proposal bodies travel without their type; borrow Proposal's codec by
// putting the type in front and taking it off again.
RoundTrip proposalBody(std::uint16_t type) {
    return [type](ByteView body) {
        Bytes framed{static_cast<std::uint8_t>(type >> 8), static_cast<std::uint8_t>(type)};
        framed.insert(framed.end(), body.begin(), body.end());
        Bytes again = roundTrip<Proposal>(framed);
        return Bytes(again.begin() + 2, again.end());
    };
}

const std::map<std::string, RoundTrip>& fields() {
    static const std::map<std::string, RoundTrip> table = {
        {"mls_welcome", roundTrip<MlsMessage>},
        {"mls_group_info", roundTrip<MlsMessage>},
        {"mls_key_package", roundTrip<MlsMessage>},
        {"ratchet_tree", roundTrip<RatchetTree>},
        {"group_secrets", roundTrip<GroupSecrets>},
        {"add_proposal", proposalBody(kProposalAdd)},
        {"update_proposal", proposalBody(kProposalUpdate)},
        {"remove_proposal", proposalBody(kProposalRemove)},
        {"pre_shared_key_proposal", proposalBody(kProposalPsk)},
        {"re_init_proposal", proposalBody(kProposalReInit)},
        {"external_init_proposal", proposalBody(kProposalExternalInit)},
        {"group_context_extensions_proposal", proposalBody(kProposalGroupContextExtensions)},
        {"commit", roundTrip<Commit>},
        {"public_message_application", roundTrip<MlsMessage>},
        {"public_message_proposal", roundTrip<MlsMessage>},
        {"public_message_commit", roundTrip<MlsMessage>},
        {"private_message", roundTrip<MlsMessage>},
    };
    return table;
}

class MessagesVectors : public ::testing::TestWithParam<int> {};

TEST_P(MessagesVectors, EveryFieldDecodesAndReencodesExactly) {
    const auto& v = test::vectorAt("messages.json", GetParam());
    for (const auto& [name, codec] : fields()) {
        SCOPED_TRACE(name);
        Bytes bytes = test::hexField(v, name.c_str());
        Bytes again;
        ASSERT_NO_THROW(again = codec(bytes));
        EXPECT_EQ(again, bytes);

        // One byte more or one byte less never decodes.
        Bytes longer = bytes;
        longer.push_back(0);
        EXPECT_THROW(codec(longer), MlsError);
        if (!bytes.empty()) {
            Bytes shorter(bytes.begin(), bytes.end() - 1);
            EXPECT_THROW(codec(shorter), MlsError);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Vectors, MessagesVectors, ::testing::ValuesIn(test::vectorCases("messages.json")));

TEST(MlsMessages, RejectsUnknownWireFormatsAndVersions) {
    const auto& v = test::vectorAt("messages.json", 0);
    Bytes message = test::hexField(v, "mls_key_package");
    Bytes badVersion = message;
    badVersion[1] = 2;
    EXPECT_THROW(tlsDecode<MlsMessage>(badVersion), MlsError);
    Bytes badWire = message;
    badWire[3] = 9;
    EXPECT_THROW(tlsDecode<MlsMessage>(badWire), MlsError);
}

TEST(MlsMessages, RatchetTreeMustNotEndInABlank) {
    // One leaf-position blank, i.e. a tree whose last entry is absent.
    Bytes encoded{0x01, 0x00};
    EXPECT_THROW(tlsDecode<RatchetTree>(encoded), MlsError);
    Bytes empty{0x00};
    EXPECT_THROW(tlsDecode<RatchetTree>(empty), MlsError);
}

}  // namespace
}  // namespace tavik::mls
