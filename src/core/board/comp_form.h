#pragma once
// The competitor form on a profile card: where each field and the edit
// button sit on a card of a given size, which placeholder an empty field
// shows, and which of them a click lands on. The card's values live in its
// data under "comp", one text per field key.
#include "core/board/step_card_hits.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavik {

struct CompField {
    std::string key;
    CardRect rect;
    bool operator==(const CompField&) const = default;
};

class CompForm {
public:
    // The nine fields in layout order: handle, platform, name, followers,
    // niche, positioning, notes, highlights, photo.
    static std::vector<CompField> fields(double w, double h);
    // The first field with that key; none for a key without a field.
    static std::optional<CardRect> rect(std::string_view key, double w, double h);
    // The card's edit button.
    static CardRect editRect(double w, double h);
    // The prompt an empty field shows; empty for an unknown key.
    static std::string placeholder(std::string_view key);

    // The key under a click at (x, y) in card points: "__edit" on the edit
    // button (grown by 3 points), else the first field whose rectangle grown
    // by 4 points left and right and 3 above and below holds it; none
    // outside the card or between fields. Left and top edges belong to a
    // rectangle, right and bottom edges do not.
    static std::optional<std::string> hit(double x, double y, double w, double h);

    static constexpr std::string_view editKey = "__edit";
};

}  // namespace tavik
