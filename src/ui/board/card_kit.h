#pragma once
// The shared pieces of every card face: the card body with its shadows,
// sheen and grain, the colour helpers and the step card palette.
#include "ui/board/pen.h"

#include <QColor>
#include <QFont>
#include <QImage>

#include <optional>
#include <string_view>

namespace tavik {

// Paints the card body at (0, 0, w, h): outer and inner shadows (deeper when
// the pen is lifted), the fill, a sheen, the grain and a top highlight.
void cardBase(Pen& pen, double w, double h, double radius, const QColor& bg, bool lightLift = true);

// The 96 × 96 almost transparent grain tile, made once per process.
const QImage& glassNoiseTile();

// An sRGB colour from components on 0 to 1.
QColor rgba(double r, double g, double b, double a);

// The accent of a step kind ("message", "handoff", ...); none for most.
std::optional<QColor> stepAccent(std::string_view kind);
// The neutral ink (23, 24, 27) at an alpha.
QColor stepNeutral(double alpha);

// The colour set of one step card.
struct StepInk {
    QColor plate;    // card body
    QColor ink;      // primary text
    QColor dim;      // secondary text
    QColor faint;    // tertiary text and placeholders
    QColor rule;     // dividers
    QColor well;     // fill of the inner panel
    QColor wellRim;  // rim of the inner panel
    QColor blue;
    QColor warn;
    QColor good;
    std::optional<QColor> accent;
};
StepInk stepInk(std::string_view kind);

// The card text face (the kit's Inter) at a size in card points.
QFont cardFont(double size, QFont::Weight weight = QFont::Normal);

}  // namespace tavik
