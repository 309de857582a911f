#pragma once
// Reads the assistant's improvement of a reply draft and decides whether it
// may be offered. The answer must hold a JSON object whose "text" member is
// the improved draft; the improvement is refused when it is blank, longer
// than 6,000 user-perceived characters, or when its web links or its numbers
// differ from the draft's (same tokens, same counts, any order). A polish
// that quietly changes a price, a time or a link is worse than none.
#include <optional>
#include <string>
#include <string_view>

namespace tavik {

class DraftPolishResult {
public:
    DraftPolishResult() = delete;

    static constexpr std::size_t kMaxResultCharacters = 6000;
    static constexpr const char* kLinkPattern = R"(https?://[^\s<>]+)";
    static constexpr const char* kNumberPattern = R"(\d+(?:[.,:/-]\d+)*(?:%|[kKmM])?)";

    // The trimmed improvement, or none when the answer is refused.
    static std::optional<std::string> parse(std::string_view answer, std::string_view original);
};

}  // namespace tavik
