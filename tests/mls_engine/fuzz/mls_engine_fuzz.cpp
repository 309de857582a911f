// Fuzzing mls_engine_call. The first input byte picks how the rest is used:
// as a whole request, or as the payload of an operation on real states
// (a group of two, and a device with a key package), so mutations reach
// the MLS decoding and processing behind a valid envelope and state. Every
// reply must be one JSON object of the envelope's form.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "mls/base64.h"
#include "mls/mls_engine.h"

namespace {

using nlohmann::json;
using tavik::mls::base64Encode;
using tavik::mls::ByteView;

json call(const json& request) {
    std::string text = request.dump();
    MlsEngineReply reply = mls_engine_call(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    json parsed = json::parse(std::string(reinterpret_cast<const char*>(reply.data), reply.length));
    mls_engine_free(reply.data, reply.length);
    if (!parsed.value("ok", false)) {
        std::fprintf(stderr, "fuzz setup failed: %s\n", parsed.dump().c_str());
        std::abort();
    }
    return parsed;
}

struct Device {
    json state;
    std::string publicKey;
};

Device makeDevice(const std::string& identity) {
    json reply = call({{"op", "initialize"}, {"identity", identity}});
    return {reply["state"], reply["output"]["publicKey"]};
}

json peers;
Device ana, ben, cai;
std::string caiKeyPackage;

const char* const kOperations[] = {"receive", "join",   "add",           "remove",         "send",
                                   "inspect", "update", "merge_pending", "discard_pending"};

void writeSeed(const char* dir, const std::string& name, std::uint8_t mode, const std::string& base64Payload) {
    std::optional<tavik::mls::Bytes> payload = tavik::mls::base64Decode(base64Payload);
    std::ofstream out(std::string(dir) + "/" + name, std::ios::binary);
    out.put(static_cast<char>(mode));
    out.write(reinterpret_cast<const char*>(payload->data()), static_cast<std::streamsize>(payload->size()));
}

void writeTextSeed(const char* dir, const std::string& name, const std::string& text) {
    std::ofstream out(std::string(dir) + "/" + name, std::ios::binary);
    out.put(0);
    out << text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ana = makeDevice("ana");
    ben = makeDevice("ben");
    cai = makeDevice("cai");
    peers = {{"ana", ana.publicKey}, {"ben", ben.publicKey}, {"cai", cai.publicKey}};
    auto run = [](Device& d, const std::string& op, const std::string& data = "") {
        json reply = call({{"op", op}, {"state", d.state}, {"group", "room"}, {"data", data}, {"peers", peers}});
        d.state = reply["state"];
        return reply["output"];
    };
    run(ana, "create");
    json added = run(ana, "add", run(ben, "key_package")["data"]);
    run(ana, "merge_pending");
    run(ben, "join", added["welcome"]);
    caiKeyPackage = run(cai, "key_package")["data"];

    // Seeds: valid payloads for each mode, written where the corpus is read.
    if (const char* dir = std::getenv("TAVIK_FUZZ_SEED_DIR")) {
        json ahead = ana.state;
        std::string message = run(ana, "send", base64Encode(tavik::mls::toBytes("hello")))["data"];
        std::string commit = run(ana, "update")["commit"];
        ana.state = ahead;
        writeSeed(dir, "receive-message", 1, message);
        writeSeed(dir, "receive-commit", 1, commit);
        writeSeed(dir, "join-welcome", 2, added["welcome"]);
        writeSeed(dir, "add-key-package", 3, caiKeyPackage);
        writeTextSeed(dir, "initialize", R"({"op":"initialize","identity":"x"})");
        writeTextSeed(
            dir, "array",
            R"(["key_package",{"version":1,"identity":"x","signer":{"private":[],"public":[],"signature_scheme":"ED25519"},"storage":[[[1],[2]]]}])");
        writeTextSeed(dir, "inspect",
                      json{{"op", "inspect"}, {"group", "room"}, {"state", ana.state}, {"peers", peers}}.dump());
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::uint8_t mode = data[0];
    ByteView rest(data + 1, size - 1);

    std::string request;
    switch (mode % 5) {
        case 0:
            request.assign(reinterpret_cast<const char*>(rest.data()), rest.size());
            break;
        case 1:
            request = json{
                {"op", "receive"},
                {"state", ben.state},
                {"group", "room"},
                {"data", base64Encode(rest)},
                {"peers",
                 peers}}.dump();
            break;
        case 2:
            request = json{
                {"op", "join"},
                {"state", ben.state},
                {"group", "room-2"},
                {"data", base64Encode(rest)},
                {"peers",
                 peers}}.dump();
            break;
        case 3:
            request = json{
                {"op", "add"},
                {"state", ana.state},
                {"group", "room"},
                {"data", base64Encode(rest)},
                {"peers",
                 peers}}.dump();
            break;
        default:
            // Any operation with the raw bytes as "data" text and "aad".
            request = json{
                {"op", kOperations[(mode / 5) % std::size(kOperations)]},
                {"state", (mode & 0x80) ? ana.state : ben.state},
                {"group", "room"},
                {"data", std::string(reinterpret_cast<const char*>(rest.data()), rest.size())},
                {"aad", ""},
                {"peers",
                 peers}}.dump(-1, ' ', false, json::error_handler_t::replace);
            break;
    }

    MlsEngineReply reply = mls_engine_call(reinterpret_cast<const std::uint8_t*>(request.data()), request.size());
    if (reply.data == nullptr || reply.length == 0) std::abort();
    json parsed = json::parse(reply.data, reply.data + reply.length, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object() || !parsed.contains("ok") || !parsed["ok"].is_boolean())
        std::abort();
    if (!parsed["ok"].get<bool>() && (parsed.size() != 2 || !parsed["error"].is_string())) std::abort();
    mls_engine_free(reply.data, reply.length);
    return 0;
}
