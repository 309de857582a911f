#pragma once
// The face of a note card, in one of two looks chosen for the whole process
// by `modernCardFace()`: the classic dark card with wrapped text, or the
// aurora card (glass-like shell, folded corner tag, optional header,
// title and body, footer line and, on assembled notes, the "Keep" pill).
// Runs wherever `renderCard` runs; it keeps no state between calls.
#include "core/board/board_model.h"

#include <string>

namespace tavik {

class BoardStore;
class Clock;
class Pen;

// Paints the whole note at (0, 0, node.w, node.h) in card points. The store
// is not consulted. `clock` dates the meta line's ages.
void paintNote(Pen& pen, const Node& node, BoardStore* store);
void paintNote(Pen& pen, const Node& node, BoardStore* store, const Clock& clock);

// The two faces, for callers that must pick one regardless of the setting.
void paintNoteClassic(Pen& pen, const Node& node);
void paintNoteAurora(Pen& pen, const Node& node, BoardStore* store, const Clock& clock);

// The fold line of the corner tag of a card `w` wide with a notch of
// `notchW` by `notchH`: a dark groove with a light edge above it.
void auroraFoldCrease(Pen& pen, double w, double notchW, double notchH);

// A stamp (seconds since 1970) as an abbreviated month and day in the
// user's locale and time zone ("Mar 4").
std::string noteMonthDay(double at);

}  // namespace tavik
