#pragma once
// The drop menu that opens where a dragged wire is let go on empty board: one
// row per card that can be made there or linked, drawn as a card-like image.
// `DropMenuCard` is its vertical geometry, shared by the painter, the
// scrolling and the hit testing so that all three agree to the point.
//
// Card points, origin at the menu's top-left corner, y down. Everything here
// is pure; safe from any thread.
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace tavik {

// One row of the drop menu.
struct DropOffer {
    // Picking the row makes a new card of `type` whose data starts with `data`.
    struct Make {
        std::string type;
        std::map<std::string, std::string> data;
        bool operator==(const Make&) const = default;
    };
    // Picking the row wires the source to the existing card `nodeId`.
    struct Link {
        std::string nodeId;
        bool operator==(const Link&) const = default;
    };
    using Act = std::variant<Make, Link>;

    std::string id;     // "make:<key>" or "link:<card id>", unique within one menu
    std::string title;  // the row's main line
    std::string sub;    // the quieter second line; empty for none
    Act act;
    std::optional<std::string> edgeKind;  // kind written on the new wire
    std::optional<std::string> glyph;     // symbol name; none draws the default

    // Rows are one row when they name the same thing, whatever their wording.
    bool operator==(const DropOffer& other) const { return id == other.id; }
};

struct DropMenuCard {
    // The width the canvas gives the menu.
    static constexpr double width = 370;
    static constexpr double listTop = 112;
    static constexpr double rowH = 65;
    static constexpr double rowGap = 4;
    static constexpr double rowPitch = rowH + rowGap;
    static constexpr int maxVisibleRows = 7;
    // The header with its search line above the list and the margin below.
    static constexpr double chromeH = 120;
    // The symbol of a row that names none.
    static constexpr const char* defaultGlyph = "circle";

    // How many rows the list shows at once: the count within 1 to 7 (one
    // row's room even when there are none).
    static int visibleRows(int rows);
    // The height of all rows; 0 for none.
    static double contentH(int rows);
    // The height of the visible list.
    static double visibleListH(int rows);
    // The whole menu card.
    static double height(int rows);
    // The largest scroll offset of the list, never below 0.
    static double maxScroll(int rows);
    // The offset nearest `scrollY` that shows the whole cursor row, within 0
    // to `maxScroll`. An offset that is not a number reads 0.
    static double scrollToShow(int cursor, double scrollY, int rows);
    // The row under a point at `localY` (only y matters), or none in the
    // header, below the list or in the gap between two rows.
    static std::optional<int> rowIndex(double localY, int rows, double scrollY);
    // The top of row i in the scrolled list.
    static double rowTop(int index, double scrollY) { return listTop + rowPitch * index - scrollY; }

    // The scroll bar's thumb: its top and height. None when the list does
    // not scroll.
    struct Thumb {
        double top = 0;
        double height = 0;
        bool operator==(const Thumb&) const = default;
    };
    static std::optional<Thumb> scrollThumb(int rows, double scrollY);
};

}  // namespace tavik
