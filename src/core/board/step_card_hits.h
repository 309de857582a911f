#pragma once
// The clickable controls of each painted step card. A card face is a bitmap,
// so its buttons and chips have no widgets: the painter records a rectangle
// and a key per control while it draws, and the board view asks this one
// process-wide table which control lies under a click.
#include <optional>
#include <string>
#include <vector>

namespace tavik {

// A rectangle in card points: origin at the card's top-left, y downward.
struct CardRect {
    double x = 0, y = 0, w = 0, h = 0;
    bool operator==(const CardRect&) const = default;
};

struct CardHit {
    CardRect rect;
    std::string key;
    bool operator==(const CardHit&) const = default;
};

// Every operation holds one lock for the map access only, so a click during
// a repaint sees the old list or the new one, never a mixture.
class StepCardHits {
public:
    // Replaces the card's list (in drawing order) with `hits`.
    static void set(const std::string& cardId, std::vector<CardHit> hits);
    // The card's list; empty for a card never painted (or forgotten).
    static std::vector<CardHit> all(const std::string& cardId);
    // The key of the control under (x, y), each control grown by `slop`
    // points on every side; the one recorded last wins where they overlap.
    static std::optional<std::string> hit(const std::string& cardId, double x, double y);
    static void forget(const std::string& cardId);

    static constexpr double slop = 3.0;
};

}  // namespace tavik
