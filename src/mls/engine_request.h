#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "mls/bytes.h"

namespace tavik::mls {

constexpr std::size_t kMaxRequestBytes = 16 * 1024 * 1024;
constexpr std::size_t kMaxGroupIdBytes = 1024;
constexpr std::size_t kMaxAadBytes = 4096;
constexpr std::size_t kMaxPeers = 1000;
constexpr std::size_t kMaxIdentityBytes = 1024;
constexpr std::size_t kMaxDataTextBytes = 16 * 1024 * 1024;

constexpr std::uint16_t kSignatureSchemeEd25519 = 0x0807;

// The engine state as the request carries it. Version and identity are
// checked when the state is loaded, not while it is read.
struct EngineSnapshot {
    int version = 0;
    std::string identity;
    Bytes signerPrivate;
    Bytes signerPublic;
    std::uint16_t signatureScheme = 0;
    // Opaque records; a key given twice keeps its later value.
    std::map<Bytes, Bytes> storage;
};

struct EngineRequest {
    std::string op;
    std::optional<EngineSnapshot> state;  // absent or null: none
    std::string identity;
    std::string group;
    std::string data;
    std::string aad;
    std::map<std::string, std::string> peers;  // identity -> base64 signature key

    EngineRequest() = default;
    EngineRequest(EngineRequest&&) = default;
    EngineRequest& operator=(EngineRequest&&) = default;
    // "data" may be a plaintext on its way to encryption.
    ~EngineRequest();
};

// Reads exactly one JSON request (object or positional array form) with
// exact types, no repeated key in any object and no byte order mark. No
// value means the bytes are not a request.
std::optional<EngineRequest> parseEngineRequest(std::string_view text);

// Known names of signature schemes, as the state writes them.
std::optional<std::uint16_t> signatureSchemeFromName(std::string_view name);
const char* signatureSchemeName(std::uint16_t scheme);

}  // namespace tavik::mls
