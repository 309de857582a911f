#pragma once
// Inbox rows as the inbox passes them around: shared handles.
#include "core/messaging/thread_row_model.h"

#include <memory>
#include <vector>

namespace tavik::test {

inline std::vector<ThreadRowRef> rowHandles(const std::vector<ThreadRowModel>& rows) {
    std::vector<ThreadRowRef> out;
    out.reserve(rows.size());
    for (const auto& row : rows) out.push_back(std::make_shared<const ThreadRowModel>(row));
    return out;
}

}  // namespace tavik::test
