#pragma once

#include <cstdint>
#include <vector>

#include "mls/bytes.h"
#include "mls/tls_codec.h"

namespace tavik::mls {

constexpr std::uint16_t kExtensionApplicationId = 1;
constexpr std::uint16_t kExtensionRatchetTree = 2;
constexpr std::uint16_t kExtensionRequiredCapabilities = 3;
constexpr std::uint16_t kExtensionExternalPub = 4;
constexpr std::uint16_t kExtensionExternalSenders = 5;

struct Extension {
    std::uint16_t type = 0;
    Bytes data;

    void encode(TlsWriter& w) const;
    static Extension decode(TlsReader& r);
    bool operator==(const Extension&) const = default;
};

using ExtensionList = std::vector<Extension>;

void encodeExtensions(TlsWriter& w, const ExtensionList& extensions);
ExtensionList decodeExtensions(TlsReader& r);
const Extension* findExtension(const ExtensionList& extensions, std::uint16_t type);
bool hasDuplicateExtensionTypes(const ExtensionList& extensions);

// The extension types that every implementation understands and that are
// therefore never listed in capabilities.
bool isDefaultExtensionType(std::uint16_t type);

}  // namespace tavik::mls
