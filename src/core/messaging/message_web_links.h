#pragma once
// The web links of a message text: found by our own finder, listed once each,
// and marked so a view can make them tappable.
//
// A link starts with "http://" or "https://" (any letter case), or with a bare
// "www." (read as "http://www."), at the start of a word, and runs to the next
// white space or character that cannot stand in an address; trailing
// punctuation and unbalanced closing brackets are left to the sentence. Only
// http(s) addresses with a host and without a user name or password are kept:
// mail addresses and other schemes never count.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavik {

struct MessageWebLink {
    std::size_t begin = 0;   // byte offset into the text
    std::size_t length = 0;  // bytes
    std::string url;         // the address as written ("http://" added to a bare "www.")
};

// A piece of the text, linked to an address or plain.
struct MessageWebSpan {
    std::string_view text;
    std::optional<std::string> url;
};

class MessageWebLinks {
public:
    // The links in text order.
    static std::vector<MessageWebLink> matches(std::string_view text);
    // Their addresses, each once, in order of first appearance.
    static std::vector<std::string> urls(std::string_view text);
    // The whole text as consecutive pieces, the links marked.
    static std::vector<MessageWebSpan> attributed(std::string_view text);
};

}  // namespace tavik
