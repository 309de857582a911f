#pragma once
// What the tag picker lists and does for a query, without any view: which
// catalogue tags match, whether the typed text can become a new tag, and
// which label Return applies. The picker filters the whole catalogue on every
// keystroke, so a query's matcher is built once and then run over every label.
#include "core/messaging/lead_services.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavik {

// "Does this label contain the query?" the way the user's language reads it:
// case and diacritics are ignored ("cafe" is found in "Café"), by the
// locale's collation at primary strength.
class TagLabelMatcher {
public:
    // `query` as it should be found (the caller trims it); `locale` an ICU
    // locale id, empty for the user's.
    explicit TagLabelMatcher(std::string_view query, const std::string& locale = "");
    ~TagLabelMatcher();
    TagLabelMatcher(const TagLabelMatcher&) = delete;
    TagLabelMatcher& operator=(const TagLabelMatcher&) = delete;

    // An empty query is in every label; nothing is in an empty label.
    bool contains(std::string_view label) const;

private:
    struct Search;
    std::unique_ptr<Search> search_;
    bool everything_ = false;
};

class TagPickerModel {
public:
    TagPickerModel() = delete;

    // The catalogue (in its order) without the person's own tags (by id) and
    // the outbound-origin mark; for a non-blank query only the labels that
    // contain it.
    static std::vector<TagRecord> matches(const std::vector<TagRecord>& all, const std::vector<TagRecord>& mine,
                                          std::string_view query, const std::string& locale = "");
    // Whether the trimmed query names no tag of the catalogue or the person
    // yet: labels compared ignoring case only (diacritics count).
    static bool canCreate(const std::vector<TagRecord>& all, const std::vector<TagRecord>& mine,
                          std::string_view query);
    // Whether two labels are equal once case is folded.
    static bool sameIgnoringCase(std::string_view a, std::string_view b);

    // What Return applies: the typed text when it can be created (it wins
    // over the first match), else the first match's label, else nothing;
    // nothing for a blank query.
    static std::optional<std::string> commitLabel(const std::vector<TagRecord>& all, const std::vector<TagRecord>& mine,
                                                  std::string_view query, const std::string& locale = "");
    // Whether a rule text asks for a rule: something besides spaces and tabs.
    static bool ruleReady(std::string_view rule);
};

}  // namespace tavik
