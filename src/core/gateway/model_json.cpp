#include "core/gateway/model_json.h"

namespace tavik {

std::optional<std::string> ModelJSON::firstObject(std::string_view text) {
    const std::size_t start = text.find('{');
    if (start == std::string_view::npos) return std::nullopt;
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (std::size_t i = start; i < text.size(); ++i) {
        const char c = text[i];
        if (escaped) {
            escaped = false;
        } else if (c == '\\' && inString) {
            escaped = true;
        } else if (c == '"') {
            inString = !inString;
        } else if (inString) {
            continue;
        } else if (c == '{') {
            ++depth;
        } else if (c == '}') {
            if (depth == 1) return std::string(text.substr(start, i - start + 1));
            --depth;
        }
    }
    return std::nullopt;
}

}  // namespace tavik
