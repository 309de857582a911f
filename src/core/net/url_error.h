#pragma once
// Errors of the URL-loading layer: no answer arrived, or the answer could not
// be taken (timeout, refused connection, bad certificate, cut-off body, too
// large, cancelled). The codes follow the platform's well-known URL error codes
// so that callers and the texts they show keep one meaning across the program.
#include "core/util/error.h"

#include <string>

namespace tavik {

enum class UrlErrorCode : int {
    unknown = -1,
    cancelled = -999,
    badURL = -1000,
    timedOut = -1001,
    unsupportedURL = -1002,
    cannotFindHost = -1003,
    cannotConnectToHost = -1004,
    networkConnectionLost = -1005,
    httpTooManyRedirects = -1007,
    badServerResponse = -1011,
    userAuthenticationRequired = -1013,
    cannotParseResponse = -1017,
    dataLengthExceedsMaximum = -1103,
    secureConnectionFailed = -1200,
    serverCertificateUntrusted = -1202,
    // Our own: the caller's address check refused every address of the host.
    addressNotAllowed = -1400,
};

class UrlError : public Error {
public:
    static constexpr const char* kDomain = "tavik.url";

    explicit UrlError(UrlErrorCode code, std::string detail = {});

    UrlErrorCode urlCode() const { return static_cast<UrlErrorCode>(code()); }
    bool is(UrlErrorCode c) const { return urlCode() == c; }

    // The platform's short sentence for a code.
    static std::string describe(UrlErrorCode code);
};

}  // namespace tavik
