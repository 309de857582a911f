#include "core/messaging/draft_polish_result.h"

#include "core/gateway/model_json.h"
#include "core/platform/graphemes.h"
#include "core/util/utf8.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <vector>

namespace tavik {
namespace {

// Punctuation that sentences put around a link or a number: "see
// https://a.example/x." and "(50%)" hold the same tokens as the bare forms.
constexpr std::u16string_view kEdgePunctuation = u".,!?;:)";

// The matches of `pattern` (case-insensitive, ICU syntax: \d is any decimal
// digit, \s any white space) with edge punctuation cut, sorted; empty when
// the pattern does not compile.
std::vector<std::string> polishTokens(std::string_view text, const char* pattern) {
    std::vector<std::string> out;
    UErrorCode status = U_ZERO_ERROR;
    UParseError parse{};
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(pattern), UREGEX_CASE_INSENSITIVE, parse, status));
    if (U_FAILURE(status) || !compiled) return out;
    const icu::UnicodeString subject =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(subject, status));
    if (U_FAILURE(status) || !matcher) return out;
    while (matcher->find(status) && U_SUCCESS(status)) {
        const int32_t start = matcher->start(status);
        const int32_t end = matcher->end(status);
        if (U_FAILURE(status)) break;
        int32_t from = start;
        int32_t to = end;
        while (from < to && kEdgePunctuation.find(subject.charAt(from)) != std::u16string_view::npos) ++from;
        while (to > from && kEdgePunctuation.find(subject.charAt(to - 1)) != std::u16string_view::npos) --to;
        std::string token;
        subject.tempSubStringBetween(from, to).toUTF8String(token);
        out.push_back(std::move(token));
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

std::optional<std::string> DraftPolishResult::parse(std::string_view answer, std::string_view original) {
    const auto object = ModelJSON::firstObject(answer);
    if (!object) return std::nullopt;
    const nlohmann::json value = nlohmann::json::parse(*object, nullptr, /*allow_exceptions=*/false);
    if (!value.is_object()) return std::nullopt;
    const auto text = value.find("text");
    if (text == value.end() || !text->is_string()) return std::nullopt;
    std::string result = utf8::trimmed(text->get_ref<const std::string&>());
    if (result.empty()) return std::nullopt;
    if (graphemeCount(result) > kMaxResultCharacters) return std::nullopt;
    for (const char* pattern : {kLinkPattern, kNumberPattern})
        if (polishTokens(original, pattern) != polishTokens(result, pattern)) return std::nullopt;
    return result;
}

}  // namespace tavik
