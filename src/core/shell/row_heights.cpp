#include "core/shell/row_heights.h"

namespace tavik {

RowHeights& RowHeights::shared() {
    static RowHeights heights;
    return heights;
}

void RowHeights::drop() { generation_.set(generation_.get() + 1); }

void RowHeights::seal() { generation_.set(generation_.get() + 1); }

}  // namespace tavik
