#pragma once
// The drop menu drawn as a card on the board (the rows that can be made or
// linked where a wire was let go, with a search line and a scroll bar), and
// the small blue "here" pill that step and message cards show in their
// headers.
//
// Both paint synchronously on the caller's thread and keep no state.
#include "core/board/drop_menu_card.h"

#include <nlohmann/json.hpp>

#include <QImage>

#include <optional>
#include <string>
#include <vector>

class QPainter;

namespace tavik {

class Pen;

// Paints the whole menu into `painter`, whose origin is the card's top-left
// corner (y down, already scaled to pixels). `from` names where the wire came
// from; `cursor` is the highlighted row (none when outside the rows);
// `scrollY` shifts the rows up and is clipped to the list.
void paintDropMenuCard(QPainter& painter, double w, double h, const std::string& from,
                       const std::vector<DropOffer>& rows, int cursor, const std::string& query, double scrollY);

// The menu as a premultiplied bitmap of (w × scale) by (h × scale) pixels;
// none when either side comes to no pixels or the bitmap cannot be made.
std::optional<QImage> renderDropMenu(double w, double h, double scale, const std::string& from,
                                     const std::vector<DropOffer>& rows, int cursor, const std::string& query,
                                     double scrollY);

// The count under "here" followed by " here", in a pill whose right edge is
// at `right` and whose centre line is `y`; nothing when the count is not a
// whole number of 1 or more.
void paintHerePill(Pen& pen, const nlohmann::json& data, double right, double y);

}  // namespace tavik
