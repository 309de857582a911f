#include "core/automations/template_gallery.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stsearch.h>
#include <unicode/tblcoll.h>
#include <unicode/unistr.h>
#include <unicode/usearch.h>

#include <memory>
#include <string_view>

namespace tavik {

namespace {

// A collator of the user's language that tells letters apart only by their
// base: "STORY", "story" and "stóry" compare equal. Null when ICU has none.
std::unique_ptr<icu::RuleBasedCollator> baseLetterCollator() {
    // The POSIX locale (no language set, as under LANG=C) orders capitals
    // apart from small letters even at base strength; searching there goes
    // by the common rules instead.
    icu::Locale language = icu::Locale::getDefault();
    if (std::string_view(language.getVariant()) == "POSIX") language = icu::Locale::getRoot();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(language, status));
    if (U_FAILURE(status) || !collator) return nullptr;
    collator->setStrength(icu::Collator::PRIMARY);
    auto* rules = dynamic_cast<icu::RuleBasedCollator*>(collator.get());
    if (!rules) return nullptr;
    collator.release();
    return std::unique_ptr<icu::RuleBasedCollator>(rules);
}

bool containsWith(icu::RuleBasedCollator* collator, const std::string& text, const std::string& search) {
    if (search.empty()) return true;
    if (text.empty()) return false;
    const auto pattern = icu::UnicodeString::fromUTF8(search);
    const auto target = icu::UnicodeString::fromUTF8(text);
    if (!collator) return target.indexOf(pattern) >= 0;
    UErrorCode status = U_ZERO_ERROR;
    icu::StringSearch finder(pattern, target, collator, nullptr, status);
    if (U_FAILURE(status)) return false;
    const int32_t at = finder.first(status);
    return U_SUCCESS(status) && at != USEARCH_DONE;
}

}  // namespace

bool TemplateGallery::filtered(std::optional<AutomationTemplate::Goal> goal, const std::string& search) {
    return goal.has_value() || !search.empty();
}

std::vector<AutomationTemplate> TemplateGallery::shown(std::optional<AutomationTemplate::Goal> goal,
                                                       const std::string& search) {
    const auto collator = search.empty() ? nullptr : baseLetterCollator();
    std::vector<AutomationTemplate> out;
    for (const auto& t : AutomationTemplates::all()) {
        if (goal && t.goal != *goal) continue;
        if (!search.empty() && !containsWith(collator.get(), t.title, search) &&
            !containsWith(collator.get(), t.blurb, search))
            continue;
        out.push_back(t);
    }
    return out;
}

std::vector<TemplateGallery::Section> TemplateGallery::sections(std::optional<AutomationTemplate::Goal> goal,
                                                                const std::string& search) {
    if (!filtered(goal, search))
        return {{std::string(kEssentials), AutomationTemplates::lead()},
                {std::string(kKeepGoing), AutomationTemplates::rest()}};
    auto list = shown(goal, search);
    auto title = countTitle(list.size());
    return {{std::move(title), std::move(list)}};
}

std::string TemplateGallery::countTitle(std::size_t count) {
    if (count == 0) return std::string(kNoMatches);
    return std::to_string(count) + (count == 1 ? " template" : " templates");
}

std::string TemplateGallery::stepCount(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " step" : " steps");
}

bool TemplateGallery::contains(const std::string& text, const std::string& search) {
    if (search.empty()) return true;
    const auto collator = baseLetterCollator();
    return containsWith(collator.get(), text, search);
}

}  // namespace tavik
