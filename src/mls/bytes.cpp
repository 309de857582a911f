#include "mls/bytes.h"

#include <openssl/crypto.h>

namespace tavik::mls {

void wipeMemory(void* data, std::size_t size) noexcept {
    if (data != nullptr && size > 0) OPENSSL_cleanse(data, size);
}

Bytes toBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes toBytes(ByteView view) { return Bytes(view.begin(), view.end()); }

std::string toString(ByteView bytes) { return std::string(bytes.begin(), bytes.end()); }

bool constantTimeEqual(ByteView a, ByteView b) noexcept {
    if (a.size() != b.size()) return false;
    if (a.empty()) return true;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

void wipe(Bytes& bytes) noexcept {
    wipeMemory(bytes.data(), bytes.size());
    bytes.clear();
    bytes.shrink_to_fit();
}

Bytes concat(ByteView a, ByteView b) {
    Bytes out;
    out.reserve(a.size() + b.size());
    out.insert(out.end(), a.begin(), a.end());
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

}  // namespace tavik::mls
