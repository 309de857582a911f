#include "ui/board/render_card.h"

namespace tavik {

std::optional<QImage> renderCard(const Node&, BoardStore*, double, bool, bool) { return std::nullopt; }

}  // namespace tavik
