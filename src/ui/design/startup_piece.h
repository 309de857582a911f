#pragma once
// Where the workspace's startup reveal meets the kit. While the reveal holds
// a piece covered, the piece draws a placeholder shape in its ink instead of
// its content, in the same frame. The reveal belongs to the shell; until it
// installs its clock, nothing is covered and content shows unchanged.
#include <QColor>
#include <QRectF>

#include <functional>
#include <optional>

class QPainter;
class QWidget;

namespace tavik {

class StartupPiece {
public:
    struct Spec {
        bool media = false;  // a picture or glyph rather than text
        QColor ink;
        std::optional<double> cornerRadius;  // absent: the placeholder's own default
    };

    // Answers whether the reveal still holds the widget covered.
    using Reveal = std::function<bool(const QWidget*)>;
    static void install(Reveal reveal);
    static bool covered(const QWidget* w);

    // Draws the placeholder for `frame` when `w` is covered and returns true;
    // returns false (drawing nothing) when the content should show.
    static bool paintCover(QPainter& p, const QWidget* w, const QRectF& frame, const Spec& spec);
};

}  // namespace tavik
