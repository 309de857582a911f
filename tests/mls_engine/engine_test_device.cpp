#include "engine_test_device.h"

#include <gtest/gtest.h>

#include "mls/base64.h"
#include "mls/engine_request.h"
#include "mls/engine_state.h"
#include "mls/message_protection.h"
#include "mls/mls_engine.h"
#include "mls/mls_message.h"

namespace tavik::mls::test {

std::string rawEngineCall(std::string_view request) {
    MlsEngineReply reply = mls_engine_call(reinterpret_cast<const std::uint8_t*>(request.data()), request.size());
    std::string text(reinterpret_cast<const char*>(reply.data), reply.length);
    mls_engine_free(reply.data, reply.length);
    return text;
}

EngineReply engineCallText(std::string_view request) {
    EngineReply out;
    out.text = rawEngineCall(request);
    out.json = nlohmann::json::parse(out.text);
    return out;
}

EngineReply engineCall(const nlohmann::json& request) { return engineCallText(request.dump()); }

EngineDevice::EngineDevice(std::string identity) : identity_(std::move(identity)) {
    EngineReply reply = engineCall(nlohmann::json{{"op", "initialize"}, {"identity", identity_}});
    if (!reply.ok()) throw std::runtime_error("initialize failed: " + reply.text);
    state_ = reply.json.at("state");
    publicKey_ = reply.output().at("publicKey").get<std::string>();
}

nlohmann::json EngineDevice::request(const std::string& op, const std::string& group, const std::string& data,
                                     const std::string& aad) const {
    return {{"op", op}, {"state", state_}, {"group", group}, {"data", data}, {"aad", aad}, {"peers", peers_}};
}

EngineReply EngineDevice::submit(const nlohmann::json& request) {
    EngineReply reply = engineCall(request);
    if (reply.ok()) state_ = reply.json.at("state");
    return reply;
}

std::string EngineDevice::keyPackage() {
    EngineReply reply = call("key_package");
    if (!reply.ok()) throw std::runtime_error("key_package failed: " + reply.text);
    return reply.output().at("data").get<std::string>();
}

std::string EngineDevice::send(const std::string& group, const std::string& plaintext, const std::string& aad) {
    EngineReply reply = call("send", group, base64Text(plaintext), aad);
    if (!reply.ok()) throw std::runtime_error(identity_ + " cannot send: " + reply.text);
    return reply.output().at("data").get<std::string>();
}

nlohmann::json EngineDevice::inspect(const std::string& group) {
    EngineReply reply = call("inspect", group);
    if (!reply.ok()) throw std::runtime_error(identity_ + " cannot inspect: " + reply.text);
    return reply.output();
}

std::string base64Text(std::string_view plain) { return base64Encode(toBytes(plain)); }

std::string plainText(const std::string& base64) {
    std::optional<Bytes> bytes = base64Decode(base64);
    if (!bytes) throw std::runtime_error("not base64: " + base64);
    return toString(*bytes);
}

namespace {

// The state as the engine loads it from a request.
EngineState loadState(const nlohmann::json& state) {
    nlohmann::json request{{"op", "inspect"}, {"state", state}, {"group", ""},
                           {"data", ""},      {"aad", ""},      {"peers", nlohmann::json::object()}};
    std::optional<EngineRequest> parsed = parseEngineRequest(request.dump());
    if (!parsed || !parsed->state) throw std::runtime_error("the engine cannot read this state");
    return EngineState::load(std::move(*parsed->state));
}

}  // namespace

Group storedGroup(const nlohmann::json& state, const std::string& group) {
    EngineState::StoredGroup stored = loadState(state).readGroup(toBytes(group));
    if (stored.presence != EngineState::Presence::Found)
        throw std::runtime_error("no readable record of group " + group);
    if (!stored.group.active()) throw std::runtime_error("group is not active");
    return std::move(stored.group);
}

Bytes signerPrivate(const nlohmann::json& state) { return loadState(state).signerPrivate(); }

std::string craftPrivateMessage(Group& group, ByteView signerPrivateKey, FramedContent content) {
    AuthenticatedContent signedContent = AuthenticatedContent::sign(WireFormat::PrivateMessage, std::move(content),
                                                                    signerPrivateKey, tlsEncode(group.context()));
    if (signedContent.content.contentType() == ContentType::Commit) signedContent.auth.confirmationTag = Bytes(32, 0);
    PrivateMessage message =
        protectPrivate(signedContent, group.messageKeysForTesting(), group.secrets().senderDataSecret, 256);
    return base64Encode(tlsEncode(MlsMessage{kProtocolVersionMls10, std::move(message)}));
}

}  // namespace tavik::mls::test
