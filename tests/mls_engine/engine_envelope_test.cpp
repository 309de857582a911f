// The call boundary: what a request may look like, its limits, the order in
// which failures are decided, and the exact form of every reply.
#include <gtest/gtest.h>

#include <cstring>

#include "engine_test_device.h"
#include "mls/engine_reply.h"
#include "mls/mls_engine.h"

namespace tavik::mls::test {
namespace {

using nlohmann::json;

// Every object in an order-preserving parse has its keys ascending.
void expectSortedKeys(const nlohmann::ordered_json& value, const std::string& where = "reply") {
    if (value.is_object()) {
        std::string previous;
        bool first = true;
        for (const auto& [key, item] : value.items()) {
            if (!first) {
                EXPECT_LT(previous, key) << where;
            }
            previous = key;
            first = false;
            expectSortedKeys(item, where + "." + key);
        }
    } else if (value.is_array()) {
        for (const auto& item : value) expectSortedKeys(item, where);
    }
}

// Checks the form every reply must have, and returns it parsed.
EngineReply checkedCall(const std::string& request) {
    EngineReply reply = engineCallText(request);
    nlohmann::ordered_json ordered = nlohmann::ordered_json::parse(reply.text);
    EXPECT_EQ(ordered.dump(), reply.text) << "not compact";
    expectSortedKeys(ordered);
    if (!reply.ok()) {
        EXPECT_EQ(reply.text, R"({"error":")" + reply.error() + R"(","ok":false})");
    } else {
        EXPECT_EQ(reply.text.rfind(R"({"ok":true,"output":{)", 0), 0u) << reply.text;
        EXPECT_TRUE(reply.json.contains("state"));
    }
    return reply;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

class MlsEngineEnvelope : public testing::Test {
protected:
    void SetUp() override {
        ben.trust(ana);
        ana.trust(ben);
        ASSERT_TRUE(ana.call("create", "room").ok());
        EngineReply added = ana.call("add", "room", ben.keyPackage());
        ASSERT_TRUE(added.ok());
        ASSERT_TRUE(ana.call("merge_pending", "room").ok());
        state = ana.state().dump();
    }

    // A request with ana's state and peers, plus the given members.
    std::string withState(const std::string& members) {
        return R"({"state":)" + state + R"(,"peers":)" + ana.peers().dump() + (members.empty() ? "" : "," + members) +
               "}";
    }

    EngineDevice ana{"ana"};
    EngineDevice ben{"ben"};
    std::string state;
};

TEST_F(MlsEngineEnvelope, FailuresInTheirOrder) {
    const std::string group1024(1024, 'g');
    json peers1000 = json::object();
    for (int i = 0; i < 1000; ++i) peers1000["peer" + std::to_string(i)] = "AAAA";
    json peers1001 = peers1000;
    peers1001["peer-extra"] = "AAAA";
    const std::string stateV2 = replaceAll(state, R"("version":1)", R"("version":2)");

    struct Case {
        const char* name;
        std::string request;
        const char* error;  // nullptr: success
    };
    const std::vector<Case> cases = {
        // The bytes must be one JSON request.
        {"trailing garbage", R"({"op":"initialize","identity":"a"} x)", "invalid_request"},
        {"whitespace around", " \n\t{\"op\":\"initialize\",\"identity\":\"a\"}\r\n ", nullptr},
        {"two values", R"({"op":"initialize","identity":"a"}{})", "invalid_request"},
        {"byte order mark", "\xEF\xBB\xBF{\"op\":\"initialize\",\"identity\":\"a\"}", "invalid_request"},
        {"not an object", R"("initialize")", "invalid_request"},
        {"no op", R"({"identity":"a"})", "invalid_request"},
        {"op twice", R"({"op":"initialize","identity":"a","op":"initialize"})", "invalid_request"},
        {"key twice in an ignored object", R"({"op":"initialize","identity":"a","x":{"k":1,"k":1}})",
         "invalid_request"},
        {"unknown keys ignored", R"({"op":"initialize","identity":"a","x":{"k":[1,2.5,null,true,{"j":"v"}]},"y":-3})",
         nullptr},
        {"number as group", R"({"op":"initialize","identity":"a","group":5})", "invalid_request"},
        {"null data", R"({"op":"initialize","identity":"a","data":null})", "invalid_request"},
        {"number in peers", R"({"op":"initialize","identity":"a","peers":{"b":1}})", "invalid_request"},
        {"peer twice", R"({"op":"initialize","identity":"a","peers":{"b":"x","b":"x"}})", "invalid_request"},
        {"peers as array", R"({"op":"initialize","identity":"a","peers":[]})", "invalid_request"},
        {"array form", R"(["initialize",null,"a"])", nullptr},
        {"array form, all seven", R"(["initialize",null,"a","","","",{}])", nullptr},
        {"array form, eight", R"(["initialize",null,"a","","","",{},""])", "invalid_request"},
        {"array form, empty", "[]", "invalid_request"},
        {"array form, wrong type", R"(["initialize",null,7])", "invalid_request"},
        {"malformed state before anything else", R"({"op":"inspect","state":{"version":1}})", "invalid_request"},
        {"deep nesting",
         R"({"op":"initialize","identity":"a","x":)" + std::string(200, '[') + std::string(200, ']') + "}",
         "invalid_request"},
        // Limits, each exactly at and one past its value.
        {"group of 1024 bytes", withState(R"("op":"inspect","group":")" + group1024 + "\""), "group_unavailable"},
        {"group of 1025 bytes", withState(R"("op":"inspect","group":")" + group1024 + "g\""), "input_too_large"},
        {"aad of 4096 bytes", withState(R"("op":"inspect","group":"room","aad":")" + std::string(4096, 'a') + "\""),
         nullptr},
        {"aad of 4097 bytes", withState(R"("op":"inspect","group":"room","aad":")" + std::string(4097, 'a') + "\""),
         "input_too_large"},
        {"1000 peers", R"({"op":"key_package","state":)" + state + R"(,"peers":)" + peers1000.dump() + "}", nullptr},
        {"1001 peers", R"({"op":"key_package","state":)" + state + R"(,"peers":)" + peers1001.dump() + "}",
         "input_too_large"},
        // Then the group, then the state, then the operation.
        {"too large before the group", R"({"op":"inspect","aad":")" + std::string(4097, 'a') + "\"}",
         "input_too_large"},
        {"empty group before the state", R"({"op":"inspect"})", "invalid_group"},
        {"empty group before the name", R"({"op":"no-such-op"})", "invalid_group"},
        {"key_package needs no group", withState(R"("op":"key_package")"), nullptr},
        {"send without state", R"({"op":"send","group":"room"})", "state_required"},
        {"null state", R"({"op":"send","group":"room","state":null})", "state_required"},
        {"initialize with a state", withState(R"("op":"initialize","identity":"")"), "state_required"},
        {"initialize without identity", R"({"op":"initialize"})", "invalid_identity"},
        {"state version before the group", R"({"op":"inspect","group":"nowhere","state":)" + stateV2 + "}",
         "unsupported_state"},
        {"unknown group before the name", withState(R"("op":"no-such-op","group":"nowhere")"), "group_unavailable"},
        {"unknown operation last", withState(R"("op":"no-such-op","group":"room")"), "unknown_operation"},
        {"operation names are exact", withState(R"("op":"Inspect","group":"room")"), "unknown_operation"},
        // Escapes are decoded before any comparison.
        {"escaped group name", withState(R"("op":"inspect","group":"r\u006fom")"), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineReply reply = checkedCall(c.request);
        if (c.error == nullptr) {
            EXPECT_TRUE(reply.ok()) << reply.text.substr(0, 200);
        } else {
            EXPECT_EQ(reply.error(), c.error);
        }
    }
}

TEST_F(MlsEngineEnvelope, EscapedSolidusInPeersIsThePlainKey) {
    // A peer whose key text holds a "/", so escaping it makes a difference.
    std::optional<EngineDevice> cai;
    while (!cai || cai->publicKey().find('/') == std::string::npos) cai.emplace("cai");
    ana.trust(*cai);
    EngineReply added = ana.call("add", "room", cai->keyPackage());
    ASSERT_TRUE(added.ok()) << added.text;
    ASSERT_TRUE(ana.call("merge_pending", "room").ok());
    std::string peers = replaceAll(ana.peers().dump(), "/", "\\/");
    ASSERT_NE(peers.find("\\/"), std::string::npos);
    std::string request =
        R"({"op":"inspect","group":"room","state":)" + ana.state().dump() + R"(,"peers":)" + peers + "}";
    EXPECT_TRUE(checkedCall(request).ok());
}

TEST_F(MlsEngineEnvelope, RequestSizeBounds) {
    const std::uint8_t byte = '{';
    MlsEngineReply empty = mls_engine_call(&byte, 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(empty.data), empty.length),
              R"({"error":"invalid_request","ok":false})");
    mls_engine_free(empty.data, empty.length);
    MlsEngineReply null = mls_engine_call(nullptr, 10);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(null.data), null.length),
              R"({"error":"invalid_request","ok":false})");
    mls_engine_free(null.data, null.length);

    // Exactly 16 MiB is read; one byte more is not.
    std::string request = R"({"op":"initialize","identity":"big","pad":")";
    request += std::string(16 * 1024 * 1024 - request.size() - 2, 'p') + "\"}";
    ASSERT_EQ(request.size(), 16u * 1024 * 1024);
    EXPECT_TRUE(engineCallText(request).ok());
    request.insert(request.size() - 2, "p");
    EXPECT_EQ(engineCallText(request).error(), "invalid_request");
}

TEST_F(MlsEngineEnvelope, RepliesAreOwnedBuffersOfTheirExactText) {
    // Freeing nothing does nothing.
    mls_engine_free(nullptr, 0);
    mls_engine_free(nullptr, 12345);

    MlsEngineReply fallback = engineFallbackReply();
    ASSERT_EQ(fallback.length, 38u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(fallback.data), fallback.length),
              R"({"ok":false,"error":"encoding_failed"})");
    mls_engine_free(fallback.data, fallback.length);

    // A success reply carries "ok", "output" and "state" in that order.
    EngineReply reply = checkedCall(withState(R"("op":"inspect","group":"room")"));
    ASSERT_TRUE(reply.ok());
    EXPECT_EQ(reply.output(), json({{"active", true}, {"epoch", 1}, {"members", {"ana", "ben"}}}));
    EXPECT_EQ(reply.text.find(R"(,"state":{"identity":"ana","signer":{"private":[)"), reply.text.find("}") + 1);
}

TEST(MlsEngineState, InitializeMakesADeviceState) {
    EngineReply reply = checkedCall(R"({"op":"initialize","identity":"x"})");
    ASSERT_TRUE(reply.ok());
    EXPECT_EQ(reply.output().at("identity"), "x");
    EXPECT_EQ(reply.output().at("publicKey").get<std::string>().size(), 44u);
    const json& state = reply.json.at("state");
    EXPECT_EQ(state.at("version"), 1);
    EXPECT_EQ(state.at("identity"), "x");
    EXPECT_EQ(state.at("signer").at("private").size(), 32u);
    EXPECT_EQ(state.at("signer").at("public").size(), 32u);
    EXPECT_EQ(state.at("signer").at("signature_scheme"), "ED25519");
    EXPECT_EQ(state.at("storage").size(), 1u);

    EXPECT_EQ(engineCall(json{{"op", "initialize"}, {"identity", ""}}).error(), "invalid_identity");
    EXPECT_TRUE(engineCall(json{{"op", "initialize"}, {"identity", std::string(1024, 'i')}}).ok());
    EXPECT_EQ(engineCall(json{{"op", "initialize"}, {"identity", std::string(1025, 'i')}}).error(), "invalid_identity");
}

TEST(MlsEngineState, LoadingChecksVersionIdentityAndShape) {
    EngineDevice device("dev");
    auto keyPackageWith = [&](const std::function<void(json&)>& change) {
        json state = device.state();
        change(state);
        return checkedCall(json{{"op", "key_package"}, {"state", state}}.dump());
    };
    struct Case {
        const char* name;
        std::function<void(json&)> change;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"version 2", [](json& s) { s["version"] = 2; }, "unsupported_state"},
        {"version 0", [](json& s) { s["version"] = 0; }, "unsupported_state"},
        {"version 256", [](json& s) { s["version"] = 256; }, "invalid_request"},
        {"version -1", [](json& s) { s["version"] = -1; }, "invalid_request"},
        {"version 1.0", [](json& s) { s["version"] = 1.0; }, "invalid_request"},
        {"version as text", [](json& s) { s["version"] = "1"; }, "invalid_request"},
        {"empty identity", [](json& s) { s["identity"] = ""; }, "unsupported_state"},
        {"identity of 1025 bytes", [](json& s) { s["identity"] = std::string(1025, 'i'); }, "unsupported_state"},
        {"identity of 1024 bytes", [](json& s) { s["identity"] = std::string(1024, 'i'); }, nullptr},
        {"no storage", [](json& s) { s.erase("storage"); }, "invalid_request"},
        {"empty storage", [](json& s) { s["storage"] = json::array(); }, nullptr},
        {"record of three", [](json& s) { s["storage"] = json::parse("[[[1],[2],[3]]]"); }, "invalid_request"},
        {"byte above 255", [](json& s) { s["storage"] = json::parse("[[[256],[2]]]"); }, "invalid_request"},
        {"no signer key", [](json& s) { s["signer"].erase("public"); }, "invalid_request"},
        {"unknown scheme", [](json& s) { s["signer"]["signature_scheme"] = "RSA"; }, "invalid_request"},
        {"another known scheme loads", [](json& s) { s["signer"]["signature_scheme"] = "ED448"; },
         "key_package_failed"},
        {"unknown state keys ignored",
         [](json& s) {
             s["comment"] = {{"any", "thing"}};
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineReply reply = keyPackageWith(c.change);
        if (c.error == nullptr) {
            EXPECT_TRUE(reply.ok()) << reply.text.substr(0, 200);
        } else {
            EXPECT_EQ(reply.error(), c.error);
        }
    }

    // A record given twice keeps its later value; records the engine does not
    // know travel on unchanged.
    EngineReply reply = keyPackageWith([](json& s) {
        s["storage"].push_back(json::parse("[[9,9],[1]]"));
        s["storage"].push_back(json::parse("[[9,9],[2]]"));
    });
    ASSERT_TRUE(reply.ok());
    int found = 0;
    for (const auto& record : reply.json.at("state").at("storage")) {
        if (record.at(0) == json::parse("[9,9]")) {
            ++found;
            EXPECT_EQ(record.at(1), json::parse("[2]"));
        }
    }
    EXPECT_EQ(found, 1);
}

}  // namespace
}  // namespace tavik::mls::test
