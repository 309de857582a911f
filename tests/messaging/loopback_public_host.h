#pragma once
// The media downloads' address check as the program has it, except that the
// loopback test server on `port` plays a public host; every other private
// address stays refused.
#include "core/messaging/avatar_file.h"
#include "core/net/public_host_guard.h"

#include <arpa/inet.h>
#include <netinet/in.h>

namespace tavik::test {

inline AvatarFile::AddressCheck loopbackPlaysPublicHost(int port) {
    return [port](const sockaddr* sa, socklen_t length) {
        if (sa->sa_family == AF_INET) {
            auto* in = reinterpret_cast<const sockaddr_in*>(sa);
            if (ntohl(in->sin_addr.s_addr) == INADDR_LOOPBACK && ntohs(in->sin_port) == port) return true;
        }
        return PublicHost::allowsAddress(sa, length);
    };
}

}  // namespace tavik::test
