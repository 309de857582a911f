#pragma once
// The reveal's dissolve mask over one piece: the 6 x 10 cells that show the
// content (or, inverse, the placeholder) at a moment of the dissolve, as one
// path. Before the dissolve the content mask is empty and the inverse one is
// the whole piece.
#include <QPainterPath>
#include <QRectF>

#include <optional>

namespace tavik {

class InboxStartupMask {
public:
    static QPainterPath path(const QRectF& frame, std::optional<double> elapsedMs, bool inverse);
};

}  // namespace tavik
