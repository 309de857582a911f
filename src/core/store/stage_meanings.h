#pragma once
// Plain-language definitions of six default pipeline stages, written into
// `stages.meaning` where nobody has written one of their own.
#include <optional>
#include <string_view>
#include <utility>

namespace tavik {

inline constexpr std::pair<std::string_view, std::string_view> kStageMeanings[] = {
    {"new_lead",
     "They have made contact but nothing has been established yet — no real exchange about what they want."},
    {"in_contact",
     "A real conversation is under way about what THEY might buy: they have said something about their own "
     "situation, their problem, or what they are looking for. Somebody describing their own business in order to "
     "sell it to us is not this."},
    {"qualified",
     "It is established that they fit what this business sells AND could afford it. Both halves, from the "
     "conversation or the record."},
    {"unqualified",
     "Something rules them out. Either they are not here to buy at all — they are pitching their own service, "
     "recruiting, networking or asking for a favour — or they are a buyer who does not fit: wrong service, wrong "
     "kind of business, or they have said they cannot afford it. Someone who arrived pitching STOPS being "
     "unqualified the moment we pitch back and they engage with OUR offer — asking what it costs, how it works, or "
     "who it is for."},
    {"lost", "They have said no, or said they are going elsewhere."},
    {"ghosted", "They stopped replying. Not a refusal — the last word was ours and days have gone by with no answer."},
};

inline std::optional<std::string_view> defaultStageMeaning(std::string_view key) {
    for (const auto& [k, meaning] : kStageMeanings) {
        if (k == key) return meaning;
    }
    return std::nullopt;
}

}  // namespace tavik
