#include "core/leads/tag_picker_model.h"

#include "core/messaging/inbox_signal_display.h"
#include "core/util/utf8.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stsearch.h>
#include <unicode/tblcoll.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace tavik {
namespace {

icu::UnicodeString pickerUnicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

bool isPersonsTag(const TagRecord& tag, const std::vector<TagRecord>& mine) {
    return std::any_of(mine.begin(), mine.end(), [&](const TagRecord& own) { return own.id == tag.id; });
}

}  // namespace

// The collator and the search over it; the search keeps a pointer to the
// collator, so both live and die together.
struct TagLabelMatcher::Search {
    std::unique_ptr<icu::Collator> collator;
    std::unique_ptr<icu::StringSearch> search;
};

TagLabelMatcher::TagLabelMatcher(std::string_view query, const std::string& locale) {
    if (query.empty()) {
        everything_ = true;
        return;
    }
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale where = locale.empty() ? icu::Locale::getDefault() : icu::Locale(locale.c_str());
    // The C locale names no language; ICU reads it as "en_US_POSIX", whose
    // collation tells every ASCII letter apart even at primary strength.
    // Such a user gets the language-neutral order instead.
    if (std::string_view(where.getName()) == "en_US_POSIX") where = icu::Locale::getRoot();
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(where, status));
    auto* rules = dynamic_cast<icu::RuleBasedCollator*>(collator.get());
    if (U_FAILURE(status) || !rules) return;
    rules->setStrength(icu::Collator::PRIMARY);
    // The search needs some text to start from; each label replaces it.
    auto search =
        std::make_unique<icu::StringSearch>(pickerUnicode(query), icu::UnicodeString(u" "), rules, nullptr, status);
    if (U_FAILURE(status)) return;
    search_ = std::make_unique<Search>(Search{std::move(collator), std::move(search)});
}

TagLabelMatcher::~TagLabelMatcher() = default;

bool TagLabelMatcher::contains(std::string_view label) const {
    if (everything_) return true;
    if (!search_ || label.empty()) return false;
    UErrorCode status = U_ZERO_ERROR;
    search_->search->setText(pickerUnicode(label), status);
    if (U_FAILURE(status)) return false;
    const int32_t at = search_->search->first(status);
    return U_SUCCESS(status) && at != USEARCH_DONE;
}

std::vector<TagRecord> TagPickerModel::matches(const std::vector<TagRecord>& all, const std::vector<TagRecord>& mine,
                                               std::string_view query, const std::string& locale) {
    const TagLabelMatcher matcher(utf8::trimmed(query), locale);
    std::vector<TagRecord> out;
    for (const TagRecord& tag : all) {
        if (isPersonsTag(tag, mine)) continue;
        if (InboxSignalDisplay::isOutboundOrigin(tag.id, tag.label, tag.facet)) continue;
        if (matcher.contains(tag.label)) out.push_back(tag);
    }
    return out;
}

bool TagPickerModel::sameIgnoringCase(std::string_view a, std::string_view b) {
    return pickerUnicode(a).caseCompare(pickerUnicode(b), U_FOLD_CASE_DEFAULT) == 0;
}

bool TagPickerModel::canCreate(const std::vector<TagRecord>& all, const std::vector<TagRecord>& mine,
                               std::string_view query) {
    const std::string typed = utf8::trimmed(query);
    if (typed.empty()) return false;
    const auto named = [&](const TagRecord& tag) { return sameIgnoringCase(tag.label, typed); };
    return std::none_of(all.begin(), all.end(), named) && std::none_of(mine.begin(), mine.end(), named);
}

std::optional<std::string> TagPickerModel::commitLabel(const std::vector<TagRecord>& all,
                                                       const std::vector<TagRecord>& mine, std::string_view query,
                                                       const std::string& locale) {
    const std::string typed = utf8::trimmed(query);
    // With nothing typed the list is the whole catalogue, and its first tag
    // is only first by the alphabet: Return then chooses nothing.
    if (typed.empty()) return std::nullopt;
    if (canCreate(all, mine, typed)) return typed;
    const std::vector<TagRecord> found = matches(all, mine, typed, locale);
    if (found.empty()) return std::nullopt;
    return found.front().label;
}

bool TagPickerModel::ruleReady(std::string_view rule) {
    return rule.find_first_not_of(" \t") != std::string_view::npos;
}

}  // namespace tavik
