#include "core/gateway/gateway_errors.h"

#include "core/net/url_error.h"
#include "core/util/error.h"

namespace tavik {
namespace {

// One pass over the template, so text that came with the answer is never read
// as a placeholder itself.
std::string filled(const std::string& pattern, long status, const std::string& error) {
    static const std::string kStatus = "{status}", kError = "{error}";
    std::string out;
    for (std::size_t i = 0; i < pattern.size();) {
        if (pattern.compare(i, kStatus.size(), kStatus) == 0) {
            out += std::to_string(status);
            i += kStatus.size();
        } else if (pattern.compare(i, kError.size(), kError) == 0) {
            out += error;
            i += kError.size();
        } else {
            out += pattern[i++];
        }
    }
    return out;
}

}  // namespace

void GatewayErrors::raise(const GatewayFailure& failure, long status,
                          const std::optional<std::string>& errorText) const {
    const int code = failure.code.value_or(static_cast<int>(status));
    if (failure.domain == UrlError::kDomain) throw UrlError(static_cast<UrlErrorCode>(code));
    const auto error = errorText ? *errorText : filled(errorFallback, status, "");
    throw Error(failure.domain, code, filled(failure.text, status, error));
}

const GatewayFailure* GatewayErrors::refusal(GatewayFault fault) const {
    for (const auto& [listed, failure] : refusals)
        if (listed == fault) return &failure;
    return nullptr;
}

void GatewayErrors::raise(GatewayFault fault) const {
    if (auto* failure = refusal(fault)) raise(*failure);
    throw Error(refused.domain, 1, "gateway not configured");
}

}  // namespace tavik
