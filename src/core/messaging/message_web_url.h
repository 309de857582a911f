#pragma once
// One web address read apart for the message link previews: the pieces their
// checks look at. Addresses come from message text and from web servers, so
// every reader here treats them as outside text.
#include <optional>
#include <string>

namespace tavik {

struct MessageWebUrl {
    std::string text;          // the address as given
    std::string scheme;        // lower-cased
    std::string host;          // lower-cased; empty when the address has none
    bool hasUserInfo = false;  // a user name or a password
    bool hasPort = false;      // a port written in the address
    std::string path;          // percent-decoded
    bool pathDecodes = true;   // false when the path holds a bad escape

    // Nothing when the text is not an absolute address.
    static std::optional<MessageWebUrl> parse(const std::string& text);

    // `reference` (absolute, or relative as a Location header may be) read
    // against `base`; nothing when it cannot be resolved.
    static std::optional<std::string> resolve(const std::string& base, const std::string& reference);

    // An http or https address with a host and without a user name or password.
    bool isPlainWeb() const { return (scheme == "http" || scheme == "https") && !host.empty() && !hasUserInfo; }
};

}  // namespace tavik
