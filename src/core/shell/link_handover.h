#pragma once
// Links the desktop hands to the program: the browser's return from a web
// sign-in ("tavik-native://...") and the desktop widgets' deep links
// ("tavik-widget://..."). A second `tavik` started with such links passes
// them to the running one and ends; the running one accepts and routes them.
//
// The message between the two is UTF-8 text, one link a line (LF, a CR
// before it is ignored), at most 8 KiB as a whole. A longer message is
// refused whole: nothing in it is routed. Only links whose scheme is one of
// the two above (in any letter case) survive; empty lines, other schemes and
// lines with control characters or bytes that are not UTF-8 are dropped.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavik {

class LinkHandover {
public:
    static constexpr std::size_t kMaxMessageBytes = 8 * 1024;
    static constexpr const char* kSignInScheme = "tavik-native";
    static constexpr const char* kWidgetScheme = "tavik-widget";

    enum class Route {
        signIn,              // handed to the web sign-in that waits for it
        signInNotWaiting,    // a sign-in link while no sign-in waits: nothing to do
        widget,              // handed to the widget link handler
        widgetNotAvailable,  // a widget link while no handler exists: noted in the health log
        ignored,             // any other link
    };

    // The links of a command line worth handing over, in order.
    static std::vector<std::string> linksIn(const std::vector<std::string>& arguments);
    // The message for `links` (kept ones only), or nothing when none is kept
    // or they do not fit the cap.
    static std::optional<std::string> compose(const std::vector<std::string>& links);
    // The kept links of a received message, in order.
    static std::vector<std::string> accept(std::string_view message);
    // Whether one link is kept.
    static bool acceptsLink(std::string_view link);

    // Acts on one link; main thread.
    static Route route(const std::string& link);
    // The widget links' handler, installed by the widget bridge; empty removes it.
    static void setWidgetLinkHandler(std::function<void(const std::string&)> handler);
};

}  // namespace tavik
