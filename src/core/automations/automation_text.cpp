#include "core/automations/automation_text.h"

#include "core/automations/automation_sync.h"
#include "core/util/uuid.h"

#include <nlohmann/json.hpp>

#include <string_view>

namespace tavik {
namespace {

using Json = nlohmann::json;

void replacePlaceholder(std::string& text, std::string_view placeholder, std::string_view with) {
    for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + with.size()))
        text.replace(at, placeholder.size(), with);
}

// The full name up to its first space (U+0020 only), leading spaces skipped;
// a name of nothing but spaces is its own first name.
std::string_view firstNameOf(std::string_view name) {
    const auto begin = name.find_first_not_of(' ');
    if (begin == std::string_view::npos) return name;
    const auto end = name.find(' ', begin);
    return name.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin);
}

const std::string& entryRequired(const Json& in, const char* key) {
    const auto found = in.find(key);
    if (found == in.end() || !found->is_string())
        throw Json::type_error::create(302, std::string("an entry point needs the string member \"") + key + "\"", &in);
    return found->get_ref<const std::string&>();
}

std::optional<std::string> entryOptional(const Json& in, const char* key) {
    const auto found = in.find(key);
    if (found == in.end() || found->is_null()) return std::nullopt;
    if (!found->is_string())
        throw Json::type_error::create(302, std::string("an entry point's \"") + key + "\" must be a string", &in);
    return found->get<std::string>();
}

}  // namespace

// Each placeholder in turn, every occurrence; what one step inserts is not
// searched again by that step, but a later step may match it.
std::string AutomationEngine::fill(std::string_view text, std::string_view name) {
    const std::string_view first = firstNameOf(name);
    std::string out(text);
    replacePlaceholder(out, "{{first_name}}", first);
    replacePlaceholder(out, "{{full_name}}", name);
    replacePlaceholder(out, "{{name}}", name);
    replacePlaceholder(out, "{name}", name);
    replacePlaceholder(out, "{first}", first);
    return out;
}

std::string AutomationEntryPoint::newId() { return uuidV4(UuidCase::lower); }

void to_json(Json& out, const AutomationEntryPoint& entry) {
    out = Json{{"id", entry.id}, {"title", entry.title}, {"type", entry.type}};
    if (entry.automationId) out["automationId"] = *entry.automationId;
    if (entry.url) out["url"] = *entry.url;
}

void from_json(const Json& in, AutomationEntryPoint& entry) {
    if (!in.is_object()) throw Json::type_error::create(302, "an entry point is a JSON object", &in);
    AutomationEntryPoint read;
    read.id = entryRequired(in, "id");
    read.title = entryRequired(in, "title");
    read.type = entryRequired(in, "type");
    read.automationId = entryOptional(in, "automationId");
    read.url = entryOptional(in, "url");
    entry = std::move(read);
}

}  // namespace tavik
