// A message's attachment (or the story it answers) and its reply context.
#include "core/messaging/ig_inbound.h"
#include "core/messaging/ig_share_links.h"
#include "core/messaging/ig_sql.h"
#include "core/net/json_fields.h"
#include "core/util/ascii.h"
#include "core/util/utf8.h"

#include <nlohmann/json.hpp>

namespace tavik {
namespace {

const nlohmann::json& attachmentObject(const nlohmann::json& object, const char* key) {
    static const nlohmann::json empty = nlohmann::json::object();
    if (!object.is_object()) return empty;
    auto it = object.find(key);
    return it != object.end() && it->is_object() ? *it : empty;
}

bool attachmentHasObject(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return false;
    auto it = object.find(key);
    return it != object.end() && it->is_object();
}

// "ig_story_share" -> "Story Share"; "" -> "Attachment".
std::string attachmentTypeLabel(const std::string& type) {
    std::string words;
    for (std::size_t i = 0; i < type.size();) {
        if (type.compare(i, 3, "ig_") == 0) {
            i += 3;
            continue;
        }
        words += type[i] == '_' ? ' ' : type[i];
        ++i;
    }
    std::string out;
    bool start = true;
    for (char c : words) {
        out += start && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        start = c == ' ';
    }
    return out.empty() ? "Attachment" : out;
}

IGInbound::Attachment templateAttachment(const nlohmann::json& payload) {
    IGInbound::Attachment a;
    const auto& generic = attachmentObject(payload, "generic");
    nlohmann::json element = nlohmann::json::object();
    if (auto it = generic.find("elements");
        it != generic.end() && it->is_array() && !it->empty() && (*it)[0].is_object())
        element = (*it)[0];
    const std::string title = utf8::trimmed(textField(element, "title").value_or(""));
    std::string buttonTitle;
    std::string buttonUrl;
    if (auto buttons = element.find("buttons"); buttons != element.end() && buttons->is_array()) {
        if (!buttons->empty()) buttonTitle = utf8::trimmed(textField((*buttons)[0], "title").value_or(""));
        for (const auto& b : *buttons) {
            if (textField(b, "type").value_or("") == "web_url") {
                buttonUrl = textField(b, "url").value_or("");
                break;
            }
        }
    }
    auto defaultUrl = textField(attachmentObject(element, "default_action"), "url");
    a.link = defaultUrl ? *defaultUrl : buttonUrl;
    a.label = title.empty() ? "Automated message" : title;
    if (!buttonTitle.empty()) a.label += "\n[button: " + buttonTitle + "]";
    a.fetch = textField(element, "image_url").value_or("");
    a.kind = a.fetch.empty() ? "button" : "share";
    return a;
}

}  // namespace

std::optional<IGInbound::Attachment> IGInbound::attachment(const nlohmann::json& message) {
    const auto& reply = attachmentObject(message, "reply_to");
    if (attachmentHasObject(reply, "story")) {
        const auto& story = attachmentObject(reply, "story");
        Attachment a;
        a.kind = "story_reply";
        a.label = "Replied to your story";
        a.mediaId = textField(story, "id").value_or("");
        a.fetch = textField(story, "url").value_or("");
        return a;
    }
    if (!message.is_object()) return std::nullopt;
    auto list = message.find("attachments");
    if (list == message.end() || !list->is_array() || list->empty() || !(*list)[0].is_object()) return std::nullopt;
    const auto& first = (*list)[0];
    const std::string type = asciiLower(textField(first, "type").value_or(""));
    const auto& payload = attachmentObject(first, "payload");

    if (type == "template") return templateAttachment(payload);
    Attachment a;
    a.mediaId = textField(payload, "id").value_or(textField(payload, "reel_video_id").value_or(""));
    a.title = textField(payload, "title").value_or("");
    const std::string url = textField(payload, "url").value_or("");
    if (!IGShareLinks::shortcode(url).empty()) {
        a.link = url;
        a.fetch = IGShareLinks::coverURL(url);
    } else {
        a.fetch = url;
    }
    if (type == "image") {
        a.kind = "image", a.label = "Photo";
    } else if (type == "video") {
        a.kind = "video", a.label = "Video";
    } else if (type == "ig_reel" || type == "reel") {
        a.kind = "share", a.label = "Reel";
    } else if (type == "ig_post" || type == "share") {
        a.kind = "share", a.label = "Post";
    } else if (type == "audio") {
        a.kind = "voice", a.label = "Voice message";
        a.link.clear(), a.title.clear();
    } else if (type == "story_mention") {
        a.kind = "story_reply", a.label = "Mentioned you in a story";
    } else if (type == "file") {
        a.kind = "share", a.label = "File";
    } else if (type == "ephemeral") {
        a.kind = "share", a.label = "Disappearing photo";
        a.link.clear(), a.title.clear(), a.fetch.clear();
    } else if (type == "like_heart") {
        a.kind = "text", a.label = "\xE2\x9D\xA4\xEF\xB8\x8F";
        a.link.clear(), a.title.clear(), a.fetch.clear();
    } else {
        a.kind = "share", a.label = attachmentTypeLabel(type);
    }
    return a;
}

std::optional<std::string> IGInbound::replyContext(const nlohmann::json& message) {
    if (!attachmentHasObject(message, "reply_to")) return std::nullopt;
    const auto& reply = message["reply_to"];
    if (reply.contains("story")) return "your story";
    auto mid = textField(reply, "mid");
    if (!mid || mid->empty()) return std::nullopt;
    auto body = IGSql::text(db_, "SELECT body FROM messages WHERE external_id = ? ORDER BY id LIMIT 1", {*mid});
    if (!body || body->empty()) return std::nullopt;
    return body;
}

}  // namespace tavik
