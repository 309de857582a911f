#pragma once
// What a covered piece shows in place of its content: faint bars in the
// piece's ink, one bar for a picture, lines of text for text (the last of
// several lines shorter), each a capsule (or rounded by the piece's radius)
// filled with the ink at 5.5 % under the text-art dither.
#include <QColor>
#include <QRectF>

#include <optional>
#include <vector>

class QPainter;

namespace tavik {

class InboxStartupPlaceholder {
public:
    static constexpr double kFillOpacity = 0.055;

    // The bars for `frame`, in the order drawn.
    static std::vector<QRectF> bars(const QRectF& frame, bool media);
    static void paint(QPainter& p, const QRectF& frame, bool media, const QColor& ink,
                      std::optional<double> cornerRadius);
};

}  // namespace tavik
