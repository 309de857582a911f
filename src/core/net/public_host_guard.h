#pragma once
// The one check that an automatic fetch of an outside link (favicons, link
// previews, preview images and their redirects) goes only to a public host:
// never to this machine, the local network, a cloud instance's metadata
// service or any other private address. The addresses come from messages and
// other outside text.
//
// Checking a name and then letting the fetch resolve it again would let a
// second answer point somewhere else, so fetches also check every connection
// they open: `guard(request)` installs `allowsAddress` as the HTTP layer's
// address check, which runs for the first connection, every redirect and
// every re-resolution.
#include <optional>
#include <string>

#include <sys/socket.h>

namespace tavik {

struct HttpRequest;

class PublicHost {
public:
    // True only for an http or https address of a public host. May block
    // while the host name is resolved: not for the main thread.
    static bool allows(const std::string& url);
    // True when the textual IP address (IPv4 dotted or IPv6) is not public,
    // and also when it cannot be read as an address.
    static bool isPrivate(const std::string& address);
    // The address check of one connection.
    static bool allowsAddress(const sockaddr* address, socklen_t length);
    // Makes the request connect only to public addresses.
    static void guard(HttpRequest& request);

private:
    static std::optional<std::string> literal(const std::string& host);
};

}  // namespace tavik
