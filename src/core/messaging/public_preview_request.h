#pragma once
// One download from the public web for the message link previews: a page, an
// oEmbed reply or a picture. Addresses come from messages, so every address
// involved (the first one, each redirect and every connection the transfer
// opens) must be a public host: a message can never make the program reach
// this machine, the local network or a cloud metadata service. No cookies,
// stored credentials or user info ever go out, and nothing is kept between
// calls.
//
// `read` blocks until the download ends: call it off the main thread.
#include <sys/socket.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>

namespace tavik {

struct PublicPreviewBody {
    std::string bytes;
    std::string finalUrl;  // the address the body came from, after redirects
};

class PublicPreviewRequest {
public:
    static constexpr std::size_t kPageCap = 262'144;
    static constexpr std::size_t kJsonCap = 65'536;
    static constexpr std::size_t kImageCap = 1'500'000;
    // Redirects stop being followed once this much has arrived.
    static constexpr std::size_t kRedirectByteLimit = 1'500'000;
    // Hops followed before a chain counts as a loop.
    static constexpr int kMaxRedirects = 16;

    static constexpr const char* kUserAgent = "Tavik-LinkPreview/1.0";

    // Which hosts a download may reach: `allows` judges an address before it
    // is requested, `allowsAddress` every connection the transfer opens.
    struct HostCheck {
        std::function<bool(const std::string& url)> allows;
        std::function<bool(const sockaddr*, socklen_t)> allowsAddress;
    };

    struct Limits {
        std::chrono::milliseconds idle{std::chrono::seconds(8)};    // no bytes moving
        std::chrono::milliseconds whole{std::chrono::seconds(12)};  // the whole download, redirects included
        std::chrono::milliseconds request{std::chrono::seconds(60)};
    };

    struct Options {
        std::optional<HostCheck> hosts;  // absent: the process-wide check
        Limits limits;
        std::stop_token stop;
    };

    // The body and the final address, or nothing on any failure: user info
    // or a refused host anywhere, a refused redirect, a status outside 2xx, a
    // MIME type that does not fit, a picture or JSON body reaching `cap`, a
    // time-out, a transport error or a stop request. A page stops at `cap`
    // and keeps its first `cap` bytes. When both flags are set the picture
    // rules win.
    static std::optional<PublicPreviewBody> read(const std::string& url, std::size_t cap, bool image, bool json,
                                                 const Options& options);
    static std::optional<PublicPreviewBody> read(const std::string& url, std::size_t cap, bool image, bool json) {
        return read(url, cap, image, json, Options());
    }

    // The process-wide host check: public hosts only (`PublicHost`). Tests let
    // a loopback server play a public host; nothing else sets it. Absent
    // restores the default.
    static void setDefaultHostCheck(std::optional<HostCheck> check);
    static HostCheck defaultHostCheck();
};

}  // namespace tavik
