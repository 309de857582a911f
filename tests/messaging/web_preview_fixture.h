#pragma once
// Loopback servers for the link preview downloads: `pub` plays a public web
// host through the download's host check, `priv` stays what it is, a private
// address that must never be reached.
#include "core/messaging/message_web_url.h"
#include "core/messaging/public_preview_request.h"
#include "core/net/public_host_guard.h"
#include "loopback_public_host.h"
#include "support/test_gateway.h"

#include <string>

namespace tavik::test {

inline PublicPreviewRequest::HostCheck loopbackPlaysPublicWeb(int port) {
    PublicPreviewRequest::HostCheck check;
    check.allows = [port](const std::string& url) {
        auto parsed = MessageWebUrl::parse(url);
        if (parsed && parsed->host == "127.0.0.1" && url.find(":" + std::to_string(port) + "/") != std::string::npos)
            return parsed->scheme == "http" || parsed->scheme == "https";
        return PublicHost::allows(url);
    };
    check.allowsAddress = loopbackPlaysPublicHost(port);
    return check;
}

struct WebPreviewServers {
    TestGateway pub;
    TestGateway priv;

    PublicPreviewRequest::Options options() const {
        PublicPreviewRequest::Options o;
        o.hosts = loopbackPlaysPublicWeb(pub.port());
        return o;
    }
    std::string at(const std::string& path) const { return pub.baseUrl() + path; }
};

}  // namespace tavik::test
