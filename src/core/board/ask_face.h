#pragma once
// Measurements of the "Ask Tavik" button that the board view puts on note,
// document and media cards, and of the ice pill a note's "Keep" action is
// drawn on. The painter and the view's hit test and hover layer read the
// same numbers.
#include "core/board/card_text.h"

#include <string_view>

namespace tavik {

struct AskFace {
    // Two spaces before the arrow (U+2197).
    static constexpr std::string_view label = "Ask Tavik  \u2197";
    // `extra` plus the label's width; `font` measures 12 semibold.
    static double width(double extra, const TextMeasurer& font);
};

// The button's corner radius on a card: 10 for the bar on a tall video card
// (taller than 1.15 × its width), else half of the 34-point button, 17.
double askButtonRadius(double w, double h, bool video);

// How far a pressed ice pill sinks: its face darkens to `shade` of its
// resting colours and its shadow tightens.
struct IcePillLook {
    double shade = 1;       // 1 − 0.16 × pressed
    double shadowDy = 3;    // (1 − pressed) × 2 + 1
    double shadowBlur = 6;  // (1 − pressed) × 3.5 + 2.5
};
// `pressed` runs from 0 (resting) to 1; values outside are held to that range.
IcePillLook icePillLook(double pressed);

}  // namespace tavik
