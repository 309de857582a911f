#include "core/net/url_error.h"

namespace tavik {

std::string UrlError::describe(UrlErrorCode code) {
    switch (code) {
        case UrlErrorCode::cancelled:
            return "The request was cancelled.";
        case UrlErrorCode::badURL:
            return "The address is not a valid URL.";
        case UrlErrorCode::timedOut:
            return "The request timed out.";
        case UrlErrorCode::unsupportedURL:
            return "The address uses an unsupported scheme.";
        case UrlErrorCode::cannotFindHost:
            return "A server with the specified hostname could not be found.";
        case UrlErrorCode::cannotConnectToHost:
            return "Could not connect to the server.";
        case UrlErrorCode::networkConnectionLost:
            return "The network connection was lost.";
        case UrlErrorCode::httpTooManyRedirects:
            return "Too many redirects.";
        case UrlErrorCode::badServerResponse:
            return "The server's answer was not usable.";
        case UrlErrorCode::userAuthenticationRequired:
            return "Sign in to continue.";
        case UrlErrorCode::cannotParseResponse:
            return "The server's answer could not be read.";
        case UrlErrorCode::dataLengthExceedsMaximum:
            return "The server's answer is larger than allowed.";
        case UrlErrorCode::secureConnectionFailed:
            return "A secure connection to the server could not be made.";
        case UrlErrorCode::serverCertificateUntrusted:
            return "The server's certificate is not valid for this server.";
        case UrlErrorCode::addressNotAllowed:
            return "The server's address is not allowed.";
        case UrlErrorCode::unknown:
            break;
    }
    return "The request failed.";
}

UrlError::UrlError(UrlErrorCode code, std::string detail)
    : Error(kDomain, static_cast<int>(code), detail.empty() ? describe(code) : describe(code) + " (" + detail + ")") {}

}  // namespace tavik
