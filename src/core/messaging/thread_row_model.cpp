#include "core/messaging/thread_row_model.h"

#include "core/util/utf8.h"

#include <unicode/uchar.h>

#include <algorithm>

namespace tavik {

bool ThreadRowModel::unnamed() const {
    if (!handle.empty() || displayName.empty()) return false;
    const std::u32string name = utf8::decode(displayName);
    return std::all_of(name.begin(), name.end(), [](char32_t c) {
        return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
    });
}

std::string ThreadRowModel::shownName() const { return unnamed() ? "Instagram contact" : displayName; }

}  // namespace tavik
