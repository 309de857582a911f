#include "core/account/native_security_error.h"

#include "core/account/apple_web_auth.h"
#include "core/net/url_error.h"

namespace tavik {

bool SecurityCancellation::is(const std::exception& e) {
    const auto* error = dynamic_cast<const Error*>(&e);
    if (!error) return false;
    if (error->domain() == NativeSecurityError::kDomain) return error->code() == kCode;
    if (error->domain() == UrlError::kDomain) return error->code() == static_cast<int>(UrlErrorCode::cancelled);
    return error->domain() == AppleWebAuth::kErrorDomain && error->code() == 2;
}

}  // namespace tavik
