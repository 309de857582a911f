#pragma once
// Kinds of stored records the product no longer keeps (boards, clients,
// competitors, rivals, analyses, notes, captures, the older business mythos,
// offers and Instagram insights). Their rows are keyed by the kind, "/" and
// an identifier; the knowledge corpus snapshot leaves every such row out of a
// push.
#include <string_view>

namespace tavik {

class LegacyProductData {
public:
    // True when the key begins with a retired prefix: exact, case-sensitive,
    // nothing trimmed.
    static bool retiredKey(std::string_view key);
};

}  // namespace tavik
