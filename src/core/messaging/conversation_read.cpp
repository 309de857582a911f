#include "core/messaging/conversation_read.h"

#include "core/util/ascii.h"
#include "core/util/utf8.h"

#include <nlohmann/json.hpp>

namespace tavik {
namespace {

using nlohmann::json;

std::optional<std::string> readText(const json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    std::string text = utf8::trimmed(it->get<std::string>());
    // Only the ASCII letters lower-case to "n", "u" and "l", so a "null" in
    // any letter case is four bytes long.
    if (text.empty() || (text.size() == 4 && equalsIgnoringAsciiCase(text, "null")) || text == "\u2014")
        return std::nullopt;
    return text;
}

std::vector<std::string> readList(const json& object, const char* key) {
    std::vector<std::string> out;
    auto it = object.find(key);
    if (it == object.end() || !it->is_array()) return out;
    for (const auto& item : *it) {
        if (!item.is_string()) continue;
        std::string text = utf8::trimmed(item.get<std::string>());
        if (!text.empty()) out.push_back(std::move(text));
    }
    return out;
}

}  // namespace

std::optional<ConversationRead> ConversationRead::decode(const std::string& text) {
    const json parsed = json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
    ConversationRead read;
    read.reading = readText(parsed, "reading");
    read.pains = readList(parsed, "pains");
    read.outcomes = readList(parsed, "outcomes");
    read.quotes = readList(parsed, "quotes");
    read.questions = readList(parsed, "questions");
    read.budget = readText(parsed, "budget");
    read.objection = readText(parsed, "objection");
    read.next = readText(parsed, "next");
    read.objectionKind = readText(parsed, "objection_kind").value_or("none");
    read.sentiment = readText(parsed, "sentiment").value_or("neutral");
    return read;
}

}  // namespace tavik
