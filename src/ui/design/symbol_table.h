#pragma once
// Name of a system symbol -> resource path of the picture drawn for it.
#include <vector>

namespace tavik {

struct SymbolEntry {
    const char* name;
    const char* resource;
};

// Sorted by name.
const std::vector<SymbolEntry>& symbolTable();

}  // namespace tavik
