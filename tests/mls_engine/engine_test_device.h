#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "mls/bytes.h"
#include "mls/framed_content.h"
#include "mls/group.h"

namespace tavik::mls::test {

// One reply of the engine, as text and parsed.
struct EngineReply {
    std::string text;
    nlohmann::json json;

    bool ok() const { return json.value("ok", false); }
    std::string error() const { return json.value("error", std::string()); }
    const nlohmann::json& output() const { return json.at("output"); }
};

// Calls mls_engine_call with the bytes as given and releases the reply.
std::string rawEngineCall(std::string_view request);
EngineReply engineCallText(std::string_view request);
EngineReply engineCall(const nlohmann::json& request);

// A device as the chat's device code drives it: its state travels from
// reply to request, and only successful replies replace it.
class EngineDevice {
public:
    explicit EngineDevice(std::string identity);

    const std::string& identity() const { return identity_; }
    const std::string& publicKey() const { return publicKey_; }
    nlohmann::json& state() { return state_; }
    nlohmann::json& peers() { return peers_; }

    void trust(const EngineDevice& other) { peers_[other.identity()] = other.publicKey(); }

    nlohmann::json request(const std::string& op, const std::string& group = "", const std::string& data = "",
                           const std::string& aad = "") const;
    // Sends the request; a success replaces the state.
    EngineReply submit(const nlohmann::json& request);
    EngineReply call(const std::string& op, const std::string& group = "", const std::string& data = "",
                     const std::string& aad = "") {
        return submit(request(op, group, data, aad));
    }

    std::string keyPackage();
    std::string send(const std::string& group, const std::string& plaintext, const std::string& aad = "room");
    nlohmann::json inspect(const std::string& group);

private:
    std::string identity_;
    std::string publicKey_;
    nlohmann::json state_;
    nlohmann::json peers_ = nlohmann::json::object();
};

std::string base64Text(std::string_view plain);
std::string plainText(const std::string& base64);

// A group as a device's engine state holds it, and the device's signing key,
// read back the way the engine reads them, for tests that play a misbehaving
// member.
Group storedGroup(const nlohmann::json& state, const std::string& group);
Bytes signerPrivate(const nlohmann::json& state);
// Signs and encrypts content as the member at `sender` would, as base64 of
// an MLSMessage.
std::string craftPrivateMessage(Group& group, ByteView signerPrivateKey, FramedContent content);

}  // namespace tavik::mls::test
