#pragma once
// Where the Instagram paths ("/ig/profile" here) are sent: always the
// built-in gateway address, whatever the user set as the gateway base. The
// one override is for tests, which point it at a loopback gateway.
#include <optional>
#include <string>

namespace tavik {

struct IGGateway {
    // The override when set, else the built-in gateway address.
    static std::string baseUrl();
    // Tests only; nothing restores the built-in address.
    static void setBaseUrl(std::optional<std::string> url);
};

}  // namespace tavik
