#pragma once
// The art of the "Ask Tavik" button and of the ice pill (the note's "Keep"
// action), drawn through the card kit's pen. The measurements they share
// with the board view live in core/board/ask_face.h.
#include "ui/board/pen.h"

#include <QColor>
#include <QRectF>

namespace tavik {

// The ask button's body colour.
QColor askPearl();

// The button's width with its label measured in the card font (12
// semibold): `extra` plus the label.
double askFaceWidth(double extra);

// The ask button filling `rect`: pearl body with a soft shadow, a lit rim
// and the label centred (13 semibold on the bar, 12 on the capsule).
void askArtPaint(Pen& pen, const QRectF& rect, bool bar);

// An ice pill filling `rect` with corner `radius`; `pressed` from 0 to 1
// darkens the face and the rim's top and tightens the shadow.
void icePillPaint(Pen& pen, const QRectF& rect, double radius, double pressed);

// The gradient of text written on an ice pill: a dark slate lighter below.
const GradientStops& iceInkStops();

}  // namespace tavik
