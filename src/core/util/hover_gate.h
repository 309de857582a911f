#pragma once
// Whether a row or a small control may light up under the pointer right now.
// The kit's hover feedback asks here; the shell installs the rule that keeps
// hover off while the user scrolls, so a pointer that only passes over rows
// during a scroll lights none of them. Without a rule, hover follows the
// pointer.
#include <functional>

namespace tavik {

class HoverGate {
public:
    // Takes whether the pointer is over the item; answers whether the item
    // may show as hovered.
    using Rule = std::function<bool(bool over)>;

    // An empty rule puts back the default (hover follows the pointer).
    static void install(Rule rule);
    static bool allow(bool over);
};

}  // namespace tavik
