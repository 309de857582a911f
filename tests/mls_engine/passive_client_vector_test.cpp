// Another implementation's group histories replayed through our group state
// machine as a passive member: join from the Welcome, cache each epoch's
// proposals, process each commit, and agree on every epoch authenticator.
// The transcripts send handshakes in the clear and use PSKs and group
// context extensions, which the engine's own groups refuse, so this policy
// opens exactly those doors.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "mls/group.h"
#include "mls/hex.h"
#include "mls/mls_message.h"
#include "support/mls_vectors.h"

namespace tavik::mls {
namespace {

using test::hexField;

MlsMessage message(ByteView wire) { return tlsDecode<MlsMessage>(wire); }

void runPassiveClient(const nlohmann::json& v) {
    ASSERT_EQ(v.at("cipher_suite").get<int>(), 1);
    std::map<Bytes, Bytes> externalPsks;
    for (const auto& psk : v.at("external_psks")) externalPsks[hexField(psk, "psk_id")] = hexField(psk, "psk");
    // Resumption secrets of the epochs this client has seen, by group and epoch.
    std::map<std::pair<Bytes, std::uint64_t>, Bytes> resumption;

    GroupPolicy policy;
    policy.acceptPublicHandshakes = true;
    policy.acceptGroupContextExtensions = true;
    policy.presharedKey = [&](const PreSharedKeyId& id) -> std::optional<Bytes> {
        if (id.type == PskType::External) {
            auto it = externalPsks.find(id.pskId);
            if (it != externalPsks.end()) return it->second;
            return std::nullopt;
        }
        auto it = resumption.find({id.pskGroupId, id.pskEpoch});
        if (it != resumption.end()) return it->second;
        return std::nullopt;
    };

    KeyPackage keyPackage = std::get<KeyPackage>(message(hexField(v, "key_package")).body);
    Welcome welcome = std::get<Welcome>(message(hexField(v, "welcome")).body);
    std::optional<RatchetTree> tree;
    if (!v.at("ratchet_tree").is_null()) tree = tlsDecode<RatchetTree>(hexField(v, "ratchet_tree"));

    Group group = Group::join(welcome, keyPackage, hexField(v, "init_priv"), hexField(v, "encryption_priv"),
                              tree ? &*tree : nullptr, policy);
    ASSERT_EQ(group.secrets().epochAuthenticator, hexField(v, "initial_epoch_authenticator"));
    resumption[{group.context().groupId, group.epoch()}] = group.secrets().resumptionPsk;

    int epochIndex = 0;
    for (const auto& epoch : v.at("epochs")) {
        SCOPED_TRACE("epoch step " + std::to_string(epochIndex++));
        for (const auto& proposal : epoch.at("proposals")) {
            ReceivedMessage r = group.receive(message(fromHex(proposal.get<std::string>())), policy);
            ASSERT_EQ(r.type, ContentType::Proposal);
        }
        ReceivedMessage r = group.receive(message(fromHex(epoch.at("commit").get<std::string>())), policy);
        ASSERT_EQ(r.type, ContentType::Commit);
        ASSERT_TRUE(r.next.has_value());
        // Every step also survives the round trip a stateless engine makes.
        Bytes stored = tlsEncode(*r.next);
        group = tlsDecode<Group>(stored);
        ASSERT_TRUE(group.active());
        ASSERT_EQ(group.secrets().epochAuthenticator, hexField(epoch, "epoch_authenticator"));
        resumption[{group.context().groupId, group.epoch()}] = group.secrets().resumptionPsk;
    }
}

class PassiveClient : public testing::TestWithParam<std::pair<const char*, int>> {};

TEST_P(PassiveClient, ReachesEveryEpochAuthenticator) {
    auto [file, index] = GetParam();
    const nlohmann::json& all = test::vectorFile(file);
    ASSERT_LT(index, static_cast<int>(all.size()));
    runPassiveClient(all.at(index));
}

std::vector<std::pair<const char*, int>> allCases() {
    std::vector<std::pair<const char*, int>> cases;
    for (const char* file :
         {"passive-client-welcome.json", "passive-client-handling-commit.json", "passive-client-random.json"}) {
        for (int i : test::vectorCases(file)) cases.emplace_back(file, i);
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Vectors, PassiveClient, testing::ValuesIn(allCases()), [](const auto& info) {
    std::string name = info.param.first;
    name = name.substr(std::string("passive-client-").size());
    name = name.substr(0, name.find('.'));
    for (char& c : name) {
        if (c == '-') c = '_';
    }
    return name + "_" + std::to_string(info.param.second);
});

}  // namespace
}  // namespace tavik::mls
