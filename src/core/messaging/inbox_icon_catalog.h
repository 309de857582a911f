#pragma once
// Names of the icon images drawn for a lead's stage, its source, a tag and a
// timeline event. Only names: whether the image exists is the drawer's
// concern. Pure functions, safe from any thread.
#include <optional>
#include <string>
#include <string_view>

namespace tavik {

class InboxIconCatalog {
public:
    // Always a name; keys are matched exactly and anything unknown is "question".
    static std::string stageAsset(std::string_view stageKey);
    // Matched after lower-casing (not trimming); nothing for an unknown source.
    static std::optional<std::string> sourceAsset(std::string_view source);
    // The label's slug: lower-cased letters and numbers (any script), words
    // joined by single dashes. Nothing for a blank label, "" for one without
    // any letter or number.
    static std::optional<std::string> tagAsset(std::string_view label);
    // Kinds are matched exactly; nothing for an unknown kind.
    static std::optional<std::string> eventAsset(std::string_view kind, std::string_view title);
};

}  // namespace tavik
