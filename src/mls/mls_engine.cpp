#include "mls/mls_engine.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "mls/base64.h"
#include "mls/engine_failure.h"
#include "mls/engine_operations.h"
#include "mls/engine_reply.h"
#include "mls/engine_request.h"
#include "mls/engine_state.h"
#include "mls/json_writer.h"

namespace tavik::mls {
namespace {

// The one reply that needs no writing, for when writing fails.
constexpr char kEncodingFailed[] = R"({"ok":false,"error":"encoding_failed"})";
constexpr std::size_t kEncodingFailedLength = sizeof kEncodingFailed - 1;
static_assert(kEncodingFailedLength == 38);
// Handed out only when not even those 38 bytes can be allocated; freeing
// recognises it and leaves it alone. Filled at compile time, so calls on
// several threads never write it.
std::uint8_t staticFallback[kEncodingFailedLength + 1] = R"({"ok":false,"error":"encoding_failed"})";

Bytes failureReply(const char* code) {
    JsonWriter w;
    w.beginObject();
    w.key("error");
    w.string(std::string_view(code));
    w.key("ok");
    w.boolean(false);
    w.endObject();
    return std::move(w.buffer());
}

void writeValue(JsonWriter& w, const EngineValue& value) {
    if (const auto* text = std::get_if<Bytes>(&value)) {
        w.string(ByteView(*text));
    } else if (const auto* number = std::get_if<std::uint64_t>(&value)) {
        w.number(*number);
    } else if (const auto* flag = std::get_if<bool>(&value)) {
        w.boolean(*flag);
    } else {
        w.beginArray();
        for (const std::string& item : std::get<std::vector<std::string>>(value)) w.string(std::string_view(item));
        w.endArray();
    }
}

Bytes successReply(const EngineOutput& output, const EngineState& state) {
    JsonWriter w;
    w.beginObject();
    w.key("ok");
    w.boolean(true);
    w.key("output");
    w.beginObject();
    for (const auto& [name, value] : output) {
        w.key(name);
        writeValue(w, value);
    }
    w.endObject();
    w.key("state");
    w.beginObject();
    w.key("identity");
    w.string(std::string_view(state.identity()));
    w.key("signer");
    w.beginObject();
    w.key("private");
    w.byteArray(state.signerPrivate());
    w.key("public");
    w.byteArray(state.signerPublic());
    w.key("signature_scheme");
    w.string(std::string_view(signatureSchemeName(state.signatureScheme())));
    w.endObject();
    w.key("storage");
    w.beginArray();
    for (const auto& [key, value] : state.storage()) {
        w.beginArray();
        w.byteArray(key);
        w.byteArray(value);
        w.endArray();
    }
    w.endArray();
    w.key("version");
    w.number(1);
    w.endObject();
    w.endObject();
    return std::move(w.buffer());
}

// The call up to the reply text, in the order the checks are made.
Bytes call(const std::uint8_t* data, std::size_t size) {
    if (data == nullptr || size == 0 || size > kMaxRequestBytes) return failureReply("invalid_request");
    std::optional<EngineRequest> request =
        parseEngineRequest(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!request) return failureReply("invalid_request");
    if (request->group.size() > kMaxGroupIdBytes || request->aad.size() > kMaxAadBytes ||
        request->peers.size() > kMaxPeers) {
        return failureReply("input_too_large");
    }
    const bool initialize = request->op == "initialize";
    if (!initialize && request->op != "key_package" && request->group.empty()) return failureReply("invalid_group");
    try {
        if (initialize) {
            if (request->state) return failureReply("state_required");
            EngineState state = EngineState::initialize(request->identity);
            EngineOutput output{{"identity", EngineValue{toBytes(state.identity())}},
                                {"publicKey", EngineValue{toBytes(base64Encode(state.signerPublic()))}}};
            return successReply(output, state);
        }
        if (!request->state) return failureReply("state_required");
        EngineState state = EngineState::load(std::move(*request->state));
        EngineOutput output = runOperation(state, *request);
        return successReply(output, state);
    } catch (const EngineFailure& failure) {
        return failureReply(failure.code);
    }
}

}  // namespace

MlsEngineReply engineFallbackReply() noexcept {
    auto* buffer = static_cast<std::uint8_t*>(std::malloc(kEncodingFailedLength));
    if (buffer == nullptr) return {staticFallback, kEncodingFailedLength};
    std::memcpy(buffer, kEncodingFailed, kEncodingFailedLength);
    return {buffer, kEncodingFailedLength};
}

}  // namespace tavik::mls

extern "C" MlsEngineReply mls_engine_call(const uint8_t* request, size_t length) noexcept {
    using namespace tavik::mls;
    try {
        Bytes reply = call(request, length);
        // Exactly the reply's length; the working buffer is wiped on release.
        auto* buffer = static_cast<std::uint8_t*>(std::malloc(reply.size()));
        if (buffer == nullptr) return engineFallbackReply();
        std::memcpy(buffer, reply.data(), reply.size());
        return {buffer, reply.size()};
    } catch (...) {
        return engineFallbackReply();
    }
}

extern "C" void mls_engine_free(uint8_t* data, size_t length) noexcept {
    if (data == nullptr || data == tavik::mls::staticFallback) return;
    tavik::mls::wipeMemory(data, length);
    std::free(data);
}
