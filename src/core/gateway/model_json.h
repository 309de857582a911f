#pragma once
// Model answers are free text that usually wrap one JSON object in prose or
// code fences. `firstObject` cuts out the object the first "{" opens, with
// braces inside string literals (and escaped quotes inside them) not counted.
//
// The scan walks UTF-8 bytes: every delimiter it looks at ({, }, ", \) is
// ASCII and never occurs inside a multi-byte character, so bytes and
// user-perceived characters give the same cut.
#include <optional>
#include <string>
#include <string_view>

namespace tavik {

class ModelJSON {
public:
    ModelJSON() = delete;

    // The text from the first "{" through the "}" that closes it; none when
    // there is no "{" or the object it opens is never closed (a complete
    // object further on is not tried).
    static std::optional<std::string> firstObject(std::string_view text);
};

}  // namespace tavik
