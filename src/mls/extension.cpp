#include "mls/extension.h"

#include <set>

namespace tavik::mls {

void Extension::encode(TlsWriter& w) const {
    w.u16(type);
    w.opaque(data);
}

Extension Extension::decode(TlsReader& r) {
    Extension e;
    e.type = r.u16();
    e.data = r.opaque();
    return e;
}

void encodeExtensions(TlsWriter& w, const ExtensionList& extensions) {
    w.list(extensions, [](TlsWriter& v, const Extension& e) { e.encode(v); });
}

ExtensionList decodeExtensions(TlsReader& r) {
    return r.list<Extension>([](TlsReader& v) { return Extension::decode(v); });
}

const Extension* findExtension(const ExtensionList& extensions, std::uint16_t type) {
    for (const auto& e : extensions) {
        if (e.type == type) return &e;
    }
    return nullptr;
}

bool hasDuplicateExtensionTypes(const ExtensionList& extensions) {
    std::set<std::uint16_t> seen;
    for (const auto& e : extensions) {
        if (!seen.insert(e.type).second) return true;
    }
    return false;
}

bool isDefaultExtensionType(std::uint16_t type) { return type >= 1 && type <= 5; }

}  // namespace tavik::mls
