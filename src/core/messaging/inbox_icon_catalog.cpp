#include "core/messaging/inbox_icon_catalog.h"

#include "core/store/tavik_schema.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <array>
#include <memory>
#include <utility>

namespace tavik {
namespace {

using IconPair = std::pair<std::string_view, std::string_view>;

constexpr std::array<IconPair, 13> kStageIcons = {{
    {"new_conversation", "src-direct-message"},
    {"new_lead", "stage-new-lead"},
    {"in_contact", "stage-in-contact"},
    {"qualified", "stage-qualified"},
    {"call_booked", "stage-call-booked"},
    {"deposit", "stage-deposit"},
    {"won", "stage-won"},
    {"no_show", "stage-no-show"},
    {"unqualified", "stage-unqualified"},
    {"lost", "stage-lost"},
    {"ghosted", "stage-ghosted"},
    {"spam", "spam"},
    {"automation", "src-automation"},
}};

constexpr std::array<IconPair, 11> kSourceIcons = {{
    {"dm", "src-direct-message"},
    {"direct", "src-direct-message"},
    {"direct_message", "src-direct-message"},
    {"instagram_dm", "src-direct-message"},
    {"story_reply", "src-story-reply"},
    {"story", "src-story-reply"},
    {"storyreply", "src-story-reply"},
    {"comment", "src-comment"},
    {"comment_dm", "src-comment"},
    {"post_comment", "src-comment"},
    {"automation", "src-automation"},
}};

// Kinds whose icon does not depend on the title.
constexpr std::array<IconPair, 13> kFixedEventIcons = {{
    {"entered", "stage-new-lead"},
    {"message", "src-direct-message"},
    {"comment", "src-comment"},
    {"automation", "src-automation"},
    {"assign", "stage-team"},
    {"call_booked", "stage-call-booked"},
    {"no_show", "stage-no-show"},
    {"payment", "stage-deposit"},
    {"note", "ev-note"},
    {"call_completed", "ev-call-completed"},
    {"video_sent", "ev-video-sent"},
    {"link_sent", "ev-link-sent"},
    {"link_click", "ev-link-click"},
}};

template <std::size_t N>
std::optional<std::string> iconFromTable(const std::array<IconPair, N>& table, std::string_view key) {
    for (const auto& [k, icon] : table) {
        if (k == key) return std::string(icon);
    }
    return std::nullopt;
}

icu::UnicodeString unicodeOf(std::string_view utf8) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
}

std::string utf8Of(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// Full Unicode lower-casing, independent of the user's locale.
icu::UnicodeString iconLowerCased(std::string_view utf8) {
    icu::UnicodeString text = unicodeOf(utf8);
    text.toLower(icu::Locale::getRoot());
    return text;
}

bool iconIsBlank(UChar32 c) { return u_isUWhiteSpace(c) != 0; }

// Trims white space and line breaks from both ends.
icu::UnicodeString iconTrimmed(const icu::UnicodeString& text) {
    int32_t start = 0;
    int32_t end = text.length();
    while (start < end && iconIsBlank(text.char32At(start))) start = text.moveIndex32(start, 1);
    while (end > start) {
        const int32_t before = text.moveIndex32(end, -1);
        if (!iconIsBlank(text.char32At(before))) break;
        end = before;
    }
    return icu::UnicodeString(text, start, end - start);
}

// A user-perceived character counts as a letter or a number by its first
// code point, so an accented letter written with a combining mark counts
// as its letter.
bool iconIsLetterOrNumber(UChar32 first) {
    return u_isalpha(first) || u_getIntPropertyValue(first, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

}  // namespace

std::string InboxIconCatalog::stageAsset(std::string_view stageKey) {
    return iconFromTable(kStageIcons, stageKey).value_or("question");
}

std::optional<std::string> InboxIconCatalog::sourceAsset(std::string_view source) {
    return iconFromTable(kSourceIcons, utf8Of(iconLowerCased(source)));
}

std::optional<std::string> InboxIconCatalog::tagAsset(std::string_view label) {
    icu::UnicodeString text = iconTrimmed(unicodeOf(label));
    text.toLower(icu::Locale::getRoot());
    if (text.isEmpty()) return std::nullopt;

    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !characters) return std::nullopt;
    characters->setText(text);

    icu::UnicodeString slug;
    bool lastWasDash = false;
    for (int32_t start = characters->first(), end = characters->next(); end != icu::BreakIterator::DONE;
         start = end, end = characters->next()) {
        const icu::UnicodeString character(text, start, end - start);
        if (iconIsLetterOrNumber(character.char32At(0))) {
            slug.append(character);
            lastWasDash = false;
        } else if (character == u" " || character == u"/" || character == u"-") {
            if (!slug.isEmpty() && !lastWasDash) slug.append(u'-');
            lastWasDash = true;
        }
    }
    while (slug.endsWith(u"-")) slug.truncate(slug.length() - 1);
    return utf8Of(slug);
}

std::optional<std::string> InboxIconCatalog::eventAsset(std::string_view kind, std::string_view title) {
    if (kind == "stage") return stageAsset(TavikSchema::stageKey(title));
    if (auto icon = iconFromTable(kFixedEventIcons, kind)) return icon;
    if (kind == "source")
        return std::string(title == "Automated message received" ? "src-automation" : "src-direct-message");
    if (kind == "tag" || kind == "ai") {
        constexpr std::string_view kTaggedPrefix = "Tagged ";
        if (title.substr(0, kTaggedPrefix.size()) == kTaggedPrefix) title.remove_prefix(kTaggedPrefix.size());
        return tagAsset(title);
    }
    return std::nullopt;
}

}  // namespace tavik
