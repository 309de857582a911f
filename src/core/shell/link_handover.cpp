#include "core/shell/link_handover.h"

#include "core/account/apple_web_auth.h"
#include "core/health/health_log.h"
#include "core/util/ascii.h"
#include "core/util/locked.h"
#include "core/util/utf8.h"

namespace tavik {

namespace {

Locked<std::function<void(const std::string&)>>& widgetLinkHandler() {
    static Locked<std::function<void(const std::string&)>> handler;
    return handler;
}

std::string linkSchemeOf(std::string_view link) {
    auto colon = link.find(':');
    return colon == std::string_view::npos ? std::string() : asciiLower(link.substr(0, colon));
}

}  // namespace

bool LinkHandover::acceptsLink(std::string_view link) {
    auto scheme = linkSchemeOf(link);
    if (scheme != kSignInScheme && scheme != kWidgetScheme) return false;
    if (!utf8::isValid(link)) return false;
    for (unsigned char c : link) {
        if (c < 0x20 || c == 0x7F) return false;
    }
    return true;
}

std::vector<std::string> LinkHandover::linksIn(const std::vector<std::string>& arguments) {
    std::vector<std::string> links;
    for (const auto& argument : arguments) {
        if (acceptsLink(argument)) links.push_back(argument);
    }
    return links;
}

std::optional<std::string> LinkHandover::compose(const std::vector<std::string>& links) {
    std::string message;
    for (const auto& link : links) {
        if (!acceptsLink(link)) continue;
        message += link;
        message += '\n';
    }
    if (message.empty() || message.size() > kMaxMessageBytes) return std::nullopt;
    return message;
}

std::vector<std::string> LinkHandover::accept(std::string_view message) {
    std::vector<std::string> links;
    if (message.size() > kMaxMessageBytes) return links;
    while (!message.empty()) {
        auto end = message.find('\n');
        auto line = message.substr(0, end);
        message = end == std::string_view::npos ? std::string_view() : message.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (acceptsLink(line)) links.emplace_back(line);
    }
    return links;
}

LinkHandover::Route LinkHandover::route(const std::string& link) {
    if (!acceptsLink(link)) return Route::ignored;
    if (linkSchemeOf(link) == kSignInScheme) {
        return AppleWebAuth::callbackReceived(link) ? Route::signIn : Route::signInNotWaiting;
    }
    auto handler = widgetLinkHandler().get();
    if (!handler) {
        // The link itself stays out of the log: it names rooms and conversations.
        HealthLog::shared().note("widgets", "A widget link arrived before desktop widgets exist; it was not opened.",
                                 false);
        return Route::widgetNotAvailable;
    }
    handler(link);
    return Route::widget;
}

void LinkHandover::setWidgetLinkHandler(std::function<void(const std::string&)> handler) {
    widgetLinkHandler().set(std::move(handler));
}

}  // namespace tavik
