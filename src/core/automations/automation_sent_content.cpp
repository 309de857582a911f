#include "core/automations/automation_sent_content.h"

#include "core/util/utf8.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace tavik {
namespace {

using Json = nlohmann::json;

const Json& sentMember(const Json& object, const char* key) {
    static const Json none;
    if (!object.is_object()) return none;
    const auto found = object.find(key);
    return found == object.end() ? none : *found;
}

std::string sentString(const Json& object, const char* key) {
    const Json& v = sentMember(object, key);
    return v.is_string() ? v.get<std::string>() : std::string();
}

// The titles of a list of buttons or quick replies: a string entry is the
// title itself (an empty one too), an object gives its string "title", and
// anything else (a number, an object without a title) is skipped.
void sentTitles(const Json& list, const char* prefix, std::vector<std::string>& lines) {
    if (!list.is_array()) return;
    for (const Json& entry : list) {
        if (entry.is_string()) {
            lines.push_back(prefix + entry.get<std::string>() + "]");
        } else if (const Json& title = sentMember(entry, "title"); title.is_string()) {
            lines.push_back(prefix + title.get<std::string>() + "]");
        }
    }
}

}  // namespace

AutomationSentContent::AutomationSentContent(const Json& meta) {
    const Json& elements = sentMember(meta, "elements");
    const bool gallery = elements.is_array() && !elements.empty();

    // The first media address wins; of a gallery only the first element's
    // picture counts.
    for (const auto& [key, word] : {std::pair{"audioUrl", "voice"}, {"videoUrl", "video"}, {"imageUrl", "image"}}) {
        if (std::string address = sentString(meta, key); !address.empty()) {
            kind = word;
            media = std::move(address);
            break;
        }
    }
    if (media.empty() && gallery) {
        if (std::string picture = sentString(elements.front(), "image_url"); !picture.empty()) {
            kind = "image";
            media = std::move(picture);
        }
    }

    std::vector<std::string> lines{sentString(meta, "text"), sentString(meta, "title"), sentString(meta, "subtitle")};
    sentTitles(sentMember(meta, "buttons"), "[button: ", lines);
    sentTitles(sentMember(meta, "quickReplies"), "[reply: ", lines);
    if (elements.is_array()) {
        for (const Json& element : elements) {
            lines.push_back(sentString(element, "title"));
            lines.push_back(sentString(element, "subtitle"));
            sentTitles(sentMember(element, "buttons"), "[button: ", lines);
        }
    }
    for (const auto& line : lines) {
        const std::string kept = utf8::trimmed(line);
        if (kept.empty()) continue;
        if (!text.empty()) text += '\n';
        text += kept;
    }
}

}  // namespace tavik
