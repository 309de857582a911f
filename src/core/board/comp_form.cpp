#include "core/board/comp_form.h"

#include <cmath>

namespace tavik {

namespace {

bool compHolds(const CardRect& r, double x, double y) { return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h; }

CardRect compGrown(const CardRect& r, double dx, double dy) { return {r.x - dx, r.y - dy, r.w + 2 * dx, r.h + 2 * dy}; }

}  // namespace

std::vector<CompField> CompForm::fields(double w, double h) {
    // The photo takes the right part from L; the left column's content
    // starts at 20 and stops 20 short of it. std::round takes halves away
    // from zero.
    const double L = std::round(w * 0.52);
    const double C = L - 40;
    return {
        {"handle", {20, 20, C - 30, 14}},   {"platform", {L - 44, 17, 24, 20}},  {"name", {20, 37, C, 30}},
        {"followers", {20, 80, C / 3, 34}}, {"niche", {20, 132, C, 32}},         {"positioning", {20, 170, C, 32}},
        {"notes", {20, 214, C, h - 274}},   {"highlights", {20, h - 82, C, 20}}, {"photo", {L, 0, w - L, h}},
    };
}

std::optional<CardRect> CompForm::rect(std::string_view key, double w, double h) {
    for (const auto& field : fields(w, h))
        if (field.key == key) return field.rect;
    return std::nullopt;
}

CardRect CompForm::editRect(double /*w*/, double h) { return {20, h - 50, 84, 28}; }

std::string CompForm::placeholder(std::string_view key) {
    static constexpr std::pair<std::string_view, std::string_view> kPrompts[] = {
        {"name", "Competitor name"},
        {"handle", "@handle"},
        {"notes", "What's working for them, what feels off\u2026"},
        {"highlights", "their highlight titles, comma separated\u2026"},
        {"niche", "who they serve"},
        {"positioning", "the promise they make"},
        {"funnel", "lead magnet \u2192 offer \u2192 price"},
        {"youtubeChannel", "@channel"},
        {"rssFeeds", "blog / podcast RSS, comma separated"},
    };
    for (const auto& [k, prompt] : kPrompts)
        if (k == key) return std::string(prompt);
    return {};
}

std::optional<std::string> CompForm::hit(double x, double y, double w, double h) {
    if (!(x >= 0 && x <= w && y >= 0 && y <= h)) return std::nullopt;
    if (compHolds(compGrown(editRect(w, h), 3, 3), x, y)) return std::string(editKey);
    for (const auto& field : fields(w, h))
        if (compHolds(compGrown(field.rect, 4, 3), x, y)) return field.key;
    return std::nullopt;
}

}  // namespace tavik
