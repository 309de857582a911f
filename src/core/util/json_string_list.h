#pragma once
// A JSON array of strings read straight into a list, for texts that rows
// carry by the hundred thousand (a tag's evidence): no document tree is
// built. Strict: any other JSON, or malformed text, gives nothing.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavik {

std::optional<std::vector<std::string>> parseJsonStringList(std::string_view text);

}  // namespace tavik
