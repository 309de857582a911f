// The MLS engine through its JSON call: send and receive of a 1 KiB message
// while the device state holds 1, 10 or 50 groups of 10 members. The whole
// state is parsed and written on every call, so this shows how the cost of
// a call grows with the state. Items per second are calls per second.
#include <benchmark/benchmark.h>

#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "mls/base64.h"
#include "mls/mls_engine.h"

namespace {

using nlohmann::json;

std::string rawCall(const std::string& request) {
    MlsEngineReply reply = mls_engine_call(reinterpret_cast<const std::uint8_t*>(request.data()), request.size());
    std::string text(reinterpret_cast<const char*>(reply.data), reply.length);
    mls_engine_free(reply.data, reply.length);
    return text;
}

json call(const json& request) {
    json reply = json::parse(rawCall(request.dump()));
    if (!reply.value("ok", false)) throw std::runtime_error("engine setup failed: " + reply.dump());
    return reply;
}

struct Device {
    std::string identity;
    std::string publicKey;
    json state;
};

Device makeDevice(const std::string& identity) {
    json reply = call({{"op", "initialize"}, {"identity", identity}});
    return {identity, reply["output"]["publicKey"], reply["state"]};
}

json run(json& state, const json& peers, const std::string& op, const std::string& group,
         const std::string& data = "") {
    json reply = call({{"op", op}, {"state", state}, {"group", group}, {"data", data}, {"peers", peers}});
    state = reply["state"];
    return reply["output"];
}

// Storage records of several states of one device, as one state.
json mergedState(const std::vector<json>& states) {
    json merged = states.front();
    std::map<std::string, json> records;
    for (const json& s : states) {
        for (const json& record : s["storage"]) records[record[0].dump()] = record;
    }
    merged["storage"] = json::array();
    for (auto& [key, record] : records) merged["storage"].push_back(record);
    return merged;
}

// A sender and a receiver that share `groups` groups of ten members; each
// group is built in a state of its own and the records are joined after.
struct Pair {
    std::string senderState;
    std::string receiverState;
    std::string senderPeers;
    std::string receiverPeers;
};

Pair makePair(int groups) {
    Device sender = makeDevice("sender");
    Device receiver = makeDevice("receiver");
    std::vector<Device> others;
    json senderPeers = {{"receiver", receiver.publicKey}};
    json receiverPeers = {{"sender", sender.publicKey}};
    std::vector<std::string> otherPackages;
    for (int i = 0; i < 8; ++i) {
        others.push_back(makeDevice("member-" + std::to_string(i)));
        senderPeers[others.back().identity] = others.back().publicKey;
        receiverPeers[others.back().identity] = others.back().publicKey;
        // Never joined, so one key package serves every group.
        otherPackages.push_back(run(others.back().state, json::object(), "key_package", "")["data"]);
    }
    std::vector<json> senderStates, receiverStates;
    for (int g = 0; g < groups; ++g) {
        std::string group = "room-" + std::to_string(g);
        json s = sender.state;
        json r = receiver.state;
        run(s, senderPeers, "create", group);
        for (const std::string& package : otherPackages) {
            run(s, senderPeers, "add", group, package);
            run(s, senderPeers, "merge_pending", group);
        }
        json added = run(s, senderPeers, "add", group, run(r, receiverPeers, "key_package", "")["data"]);
        run(s, senderPeers, "merge_pending", group);
        run(r, receiverPeers, "join", group, added["welcome"]);
        senderStates.push_back(s);
        receiverStates.push_back(r);
    }
    return {mergedState(senderStates).dump(), mergedState(receiverStates).dump(), senderPeers.dump(),
            receiverPeers.dump()};
}

const Pair& pairOf(int groups) {
    static std::map<int, Pair> pairs;
    auto it = pairs.find(groups);
    if (it == pairs.end()) it = pairs.emplace(groups, makePair(groups)).first;
    return it->second;
}

std::string request(const std::string& op, const std::string& data, const std::string& state,
                    const std::string& peers) {
    return R"({"op":")" + op + R"(","group":"room-0","aad":"bench","data":")" + data + R"(","peers":)" + peers +
           R"(,"state":)" + state + "}";
}

// The state of a success reply, cut out of the text; the rest of the reply
// is left to the caller.
std::string replyState(const std::string& reply) {
    std::size_t at = reply.find(R"("state":)");
    if (at == std::string::npos) throw std::runtime_error("call failed: " + reply.substr(0, 200));
    return reply.substr(at + 8, reply.size() - at - 9);
}

std::string replyData(const std::string& reply) {
    std::size_t at = reply.find(R"("data":")") + 8;
    return reply.substr(at, reply.find('"', at) - at);
}

const std::string kPlaintext = tavik::mls::base64Encode(tavik::mls::Bytes(1024, 'k'));

void BM_EngineSend1KiB(benchmark::State& state) {
    const Pair& pair = pairOf(static_cast<int>(state.range(0)));
    std::string sender = pair.senderState;
    for (auto _ : state) {
        std::string reply = rawCall(request("send", kPlaintext, sender, pair.senderPeers));
        sender = replyState(reply);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["state_bytes"] = static_cast<double>(sender.size());
}
BENCHMARK(BM_EngineSend1KiB)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_EngineReceive1KiB(benchmark::State& state) {
    const Pair& pair = pairOf(static_cast<int>(state.range(0)));
    std::string sender = pair.senderState;
    std::string receiver = pair.receiverState;
    for (auto _ : state) {
        state.PauseTiming();
        std::string sent = rawCall(request("send", kPlaintext, sender, pair.senderPeers));
        sender = replyState(sent);
        std::string message = replyData(sent);
        state.ResumeTiming();
        std::string reply = rawCall(request("receive", message, receiver, pair.receiverPeers));
        receiver = replyState(reply);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["state_bytes"] = static_cast<double>(receiver.size());
}
BENCHMARK(BM_EngineReceive1KiB)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
