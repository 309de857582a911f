#pragma once
// Where the workspace's startup reveal meets the kit. While the reveal holds
// a piece covered, the piece draws a placeholder shape in its ink instead of
// its content, in the same frame. The reveal belongs to the shell; until it
// installs its clock, nothing is covered and content shows unchanged. A
// widget inside a subtree that an enclosing piece already covers
// (`DesignEnvironment::startupPieceCovered`) is never covered itself.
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

    // Draws the cover of a covered piece and answers whether the content
    // must be left out entirely; answering false, it has left `p` clipped to
    // where the content may show (a dissolve under way). The reveal installs
    // its own; without one the kit draws a plain bar.
    using CoverPainter = std::function<bool(QPainter& p, const QWidget* w, const QRectF& frame, const Spec& spec)>;
    static void installPainter(CoverPainter painter);

    // Draws the placeholder for `frame` when `w` is covered and returns true;
    // returns false when the content should show (drawing nothing, or, while
    // the cover dissolves, the part of it still closed, with `p` clipped to
    // the part already open).
    static bool paintCover(QPainter& p, const QWidget* w, const QRectF& frame, const Spec& spec);
};

}  // namespace tavik
