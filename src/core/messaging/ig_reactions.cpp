#include "core/messaging/ig_reactions.h"

#include "core/messaging/ig_sql.h"
#include "core/net/json_fields.h"
#include "core/store/demo_seed.h"
#include "core/util/ascii.h"
#include "core/util/clock.h"
#include "core/util/utf8.h"

#include <nlohmann/json.hpp>

namespace tavik {
namespace {

constexpr std::string_view kEmojiPresentationSelector = "\xEF\xB8\x8F";  // U+FE0F

std::string trimmedOfBlanks(const std::string& text) {
    auto begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return "";
    auto end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

}  // namespace

std::string IGReactions::emojiPresentation(const std::string& emoji) {
    if (emoji.empty() || emoji.find(kEmojiPresentationSelector) != std::string::npos) return emoji;
    auto scalars = utf8::decode(emoji);
    if (!scalars.empty() && scalars[0] >= 0x2000 && scalars[0] <= 0x32FF)
        return emoji + std::string(kEmojiPresentationSelector);
    return emoji;
}

std::string IGReactions::display(const std::string& name, const std::string& emoji) {
    const std::string key = asciiLower(name);
    if (key == "love") return "\xE2\x9D\xA4\xEF\xB8\x8F";            // U+2764 U+FE0F
    if (key == "like") return "\xF0\x9F\x91\x8D";                    // U+1F44D
    if (key == "laugh" || key == "haha") return "\xF0\x9F\x98\x82";  // U+1F602
    if (key == "wow") return "\xF0\x9F\x98\xAE";                     // U+1F62E
    if (key == "sad") return "\xF0\x9F\x98\xA2";                     // U+1F622
    if (key == "angry") return "\xF0\x9F\x98\xA1";                   // U+1F621
    return emojiPresentation(emoji);
}

int IGReactions::apply(const nlohmann::json& payload) {
    if (!payload.is_object()) return 0;
    auto reaction = payload.find("reaction");
    if (reaction == payload.end() || !reaction->is_object()) return 0;
    auto mid = textField(*reaction, "mid");
    if (!mid || mid->empty()) return 0;
    const std::string action = asciiLower(textField(*reaction, "action").value_or("react"));
    const std::string shown = display(textField(*reaction, "reaction").value_or(""),
                                      trimmedOfBlanks(textField(*reaction, "emoji").value_or("")));
    DemoSeed::B value;
    if (action != "unreact" && !shown.empty()) value = shown;
    auto id = IGSql::text(db_, "SELECT id FROM messages WHERE external_id = ? ORDER BY id LIMIT 1", {*mid});
    if (!id || id->empty()) return 0;
    const double now = clock_.now();
    return IGSql::write(db_, "messages", *id, "update", "UPDATE messages SET reaction = ?, updated_at = ? WHERE id = ?",
                        {value, now, *id})
               ? 1
               : 0;
}

}  // namespace tavik
