#include "core/messaging/hidden_reason.h"

#include "core/util/utf8.h"

namespace tavik {

HiddenReason HiddenReason::of(const ThreadQuery::Hidden& row) {
    if (row.excluded) return {"Excluded by you", Tone::faint};
    const std::string why = utf8::lower(row.why);
    for (const char* word : {"automation", "automated", "broadcast"})
        if (why.find(word) != std::string::npos) return {"Automation", Tone::warn};
    return {"Judged as junk", Tone::warn};
}

std::string HiddenReason::title(const ThreadQuery::Hidden& row) { return row.name.empty() ? row.handle : row.name; }

std::string HiddenReason::secondLine(const ThreadQuery::Hidden& row) {
    if (!row.excluded && !row.why.empty()) return row.why;
    // Handles are stored with their leading "@" already; never show two.
    return row.handle.starts_with('@') ? row.handle : "@" + row.handle;
}

}  // namespace tavik
