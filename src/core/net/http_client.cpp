#include "core/net/http_client.h"

#include "core/util/ascii.h"
#include "core/util/locked.h"

#include <curl/curl.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <mutex>

namespace tavik {
namespace {

using SteadyClock = std::chrono::steady_clock;

Locked<std::optional<std::string>>& defaultCa() {
    static Locked<std::optional<std::string>> cell;
    return cell;
}

void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// Everything one transfer shares with libcurl's callbacks.
struct Transfer {
    const HttpRequest* request = nullptr;
    const HttpClient::HeadHandler* onHead = nullptr;
    const HttpClient::DataHandler* onData = nullptr;  // null: collect into head.body

    HttpResponse head;
    bool headDelivered = false;
    std::size_t received = 0;
    SteadyClock::time_point lastActivity = SteadyClock::now();
    curl_off_t lastUploaded = 0;

    bool tooLarge = false;
    bool stoppedByHandler = false;
    bool addressRefused = false;
    std::exception_ptr handlerError;

    void deliverHead() {
        if (headDelivered) return;
        headDelivered = true;
        if (onHead && *onHead) (*onHead)(head);
    }
};

size_t onHeaderLine(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    t->lastActivity = SteadyClock::now();
    std::string_view line(data, n);
    if (line.rfind("HTTP/", 0) == 0) {
        // A new answer begins (after a redirect or an interim 1xx): only the
        // last one counts.
        t->head.headers.clear();
        t->head.status = 0;
        auto space = line.find(' ');
        if (space != std::string_view::npos) {
            auto rest = trim(line.substr(space + 1));
            long status = 0;
            for (char c : rest.substr(0, 3)) {
                if (c < '0' || c > '9') {
                    status = 0;
                    break;
                }
                status = status * 10 + (c - '0');
            }
            t->head.status = status;
        }
        return n;
    }
    auto colon = line.find(':');
    if (colon != std::string_view::npos && colon > 0)
        t->head.headers.emplace_back(asciiLower(trim(line.substr(0, colon))),
                                     std::string(trim(line.substr(colon + 1))));
    return n;
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    t->lastActivity = SteadyClock::now();
    const auto max = t->request->maxResponseBytes;
    if (max != 0 && (t->received + n > max || t->received + n < t->received)) {
        t->tooLarge = true;
        return CURL_WRITEFUNC_ERROR;
    }
    t->received += n;
    if (!t->onData) {
        t->head.body.append(data, n);
        return n;
    }
    try {
        t->deliverHead();
        if (!(*t->onData)(std::string_view(data, n))) {
            t->stoppedByHandler = true;
            return CURL_WRITEFUNC_ERROR;
        }
    } catch (...) {
        t->handlerError = std::current_exception();
        return CURL_WRITEFUNC_ERROR;
    }
    return n;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulnow) {
    auto* t = static_cast<Transfer*>(user);
    if (ulnow != t->lastUploaded) {
        t->lastUploaded = ulnow;
        t->lastActivity = SteadyClock::now();
    }
    // Non-zero aborts the transfer inside libcurl.
    return t->request->stop.stop_requested() ? 1 : 0;
}

curl_socket_t onOpenSocket(void* user, curlsocktype purpose, struct curl_sockaddr* address) {
    auto* t = static_cast<Transfer*>(user);
    if (purpose != CURLSOCKTYPE_IPCXN) return CURL_SOCKET_BAD;
    if (t->request->allowAddress) {
        bool allowed = false;
        try {
            allowed = t->request->allowAddress(&address->addr, address->addrlen);
        } catch (...) {
            allowed = false;
        }
        if (!allowed) {
            t->addressRefused = true;
            return CURL_SOCKET_BAD;
        }
    }
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

UrlError mapFailure(CURLcode code, const Transfer& t, const char* detail) {
    std::string text = detail && *detail ? detail : curl_easy_strerror(code);
    if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) return UrlError(UrlErrorCode::dataLengthExceedsMaximum, text);
    if (t.stoppedByHandler) return UrlError(UrlErrorCode::cancelled);
    if (t.addressRefused && code == CURLE_COULDNT_CONNECT) return UrlError(UrlErrorCode::addressNotAllowed, text);
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            return UrlError(UrlErrorCode::timedOut, text);
        case CURLE_COULDNT_RESOLVE_HOST:
            return UrlError(UrlErrorCode::cannotFindHost, text);
        case CURLE_COULDNT_CONNECT:
            return UrlError(UrlErrorCode::cannotConnectToHost, text);
        case CURLE_PEER_FAILED_VERIFICATION:
            return UrlError(UrlErrorCode::serverCertificateUntrusted, text);
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
            return UrlError(UrlErrorCode::secureConnectionFailed, text);
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
            return UrlError(UrlErrorCode::networkConnectionLost, text);
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_BAD_CONTENT_ENCODING:
            return UrlError(UrlErrorCode::cannotParseResponse, text);
        case CURLE_URL_MALFORMAT:
            return UrlError(UrlErrorCode::badURL, text);
        case CURLE_UNSUPPORTED_PROTOCOL:
            return UrlError(UrlErrorCode::unsupportedURL, text);
        case CURLE_TOO_MANY_REDIRECTS:
            return UrlError(UrlErrorCode::httpTooManyRedirects, text);
        case CURLE_ABORTED_BY_CALLBACK:
            return UrlError(UrlErrorCode::cancelled);
        default:
            return UrlError(UrlErrorCode::unknown, text);
    }
}

struct EasyDeleter {
    void operator()(CURL* e) const { curl_easy_cleanup(e); }
};
struct MultiDeleter {
    void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// Runs one transfer to its end on the calling thread. Uses a private multi
// handle so that a stop request can wake the wait at once instead of at the
// next progress tick.
HttpResponse perform(const HttpRequest& request, const HttpClient::HeadHandler* onHead,
                     const HttpClient::DataHandler* onData) {
    initCurlOnce();
    if (request.stop.stop_requested()) throw UrlError(UrlErrorCode::cancelled);

    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!easy || !multi) throw UrlError(UrlErrorCode::unknown, "could not start a transfer");
    CURL* e = easy.get();

    Transfer t;
    t.request = &request;
    t.onHead = onHead;
    t.onData = onData;
    char errorText[CURL_ERROR_SIZE] = {0};

    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorText);
    if (curl_easy_setopt(e, CURLOPT_URL, request.url.c_str()) != CURLE_OK) throw UrlError(UrlErrorCode::badURL);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // A secure request never follows a redirect down to plain http.
    const bool secure = equalsIgnoringAsciiCase(std::string_view(request.url).substr(0, 6), "https:");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    auto ca = request.caBundlePath ? request.caBundlePath : defaultCa().get();
    if (ca && !ca->empty()) curl_easy_setopt(e, CURLOPT_CAINFO, ca->c_str());
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");

    // Method and body. A POST always carries a length, even when empty.
    static const std::string kNoBody;
    const std::string* body = request.body ? &*request.body : (request.method == "POST" ? &kNoBody : nullptr);
    if (request.method == "GET" && !body) {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (request.method == "HEAD") {
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else {
        if (body) {
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, body->data());
        }
        if (request.method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }

    std::unique_ptr<curl_slist, ListDeleter> headerList;
    auto addHeader = [&](const std::string& line) {
        curl_slist* next = curl_slist_append(headerList.get(), line.c_str());
        if (!next) throw UrlError(UrlErrorCode::unknown, "out of memory");
        (void)headerList.release();
        headerList.reset(next);
    };
    for (const auto& [name, value] : request.headers) {
        // A line break inside a header would let a value add headers of its own.
        if (name.find_first_of("\r\n:") != std::string::npos || value.find_first_of("\r\n") != std::string::npos)
            throw UrlError(UrlErrorCode::badURL, "header " + name + " holds a line break");
        addHeader(value.empty() ? name + ";" : name + ": " + value);
    }
    // The gateway answers at once; waiting for "100 Continue" only adds a delay.
    addHeader("Expect:");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headerList.get());

    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);

    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(std::max<long long>(1, request.connectTimeout.count())));
    if (request.totalTimeout.count() > 0)
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(request.totalTimeout.count()));
    if (request.maxResponseBytes > 0)
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxResponseBytes));

    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeaderLine);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, onOpenSocket);
    curl_easy_setopt(e, CURLOPT_OPENSOCKETDATA, &t);
    // A proxy would be the address checked instead of the host itself.
    if (request.allowAddress) curl_easy_setopt(e, CURLOPT_NOPROXY, "*");

    curl_multi_add_handle(multi.get(), e);
    CURLcode result = CURLE_OK;
    bool finished = false;
    bool cancelled = false;
    bool idleExpired = false;
    {
        CURLM* m = multi.get();
        std::stop_callback wake(request.stop, [m] { curl_multi_wakeup(m); });
        t.lastActivity = SteadyClock::now();
        for (;;) {
            int running = 0;
            CURLMcode mc = curl_multi_perform(m, &running);
            if (mc != CURLM_OK) {
                result = CURLE_RECV_ERROR;
                finished = true;
                break;
            }
            int queued = 0;
            while (CURLMsg* msg = curl_multi_info_read(m, &queued)) {
                if (msg->msg == CURLMSG_DONE) {
                    result = msg->data.result;
                    finished = true;
                }
            }
            if (finished || running == 0) {
                finished = true;
                break;
            }
            if (request.stop.stop_requested()) {
                cancelled = true;
                break;
            }
            int waitMs = 1000;
            if (request.idleTimeout.count() > 0) {
                auto idle = SteadyClock::now() - t.lastActivity;
                auto left = std::chrono::duration_cast<std::chrono::milliseconds>(request.idleTimeout - idle).count();
                if (left <= 0) {
                    idleExpired = true;
                    break;
                }
                waitMs = static_cast<int>(std::min<long long>(waitMs, left));
            }
            curl_multi_poll(m, nullptr, 0, waitMs, nullptr);
        }
    }
    // Removing the handle closes an unfinished connection at once, so the
    // server sees the transfer end.
    curl_multi_remove_handle(multi.get(), e);

    if (t.handlerError) std::rethrow_exception(t.handlerError);
    if (cancelled) throw UrlError(UrlErrorCode::cancelled);
    if (idleExpired)
        throw UrlError(UrlErrorCode::timedOut, "no data for " + std::to_string(request.idleTimeout.count()) + " ms");
    if (!finished || result != CURLE_OK) {
        if (request.stop.stop_requested()) throw UrlError(UrlErrorCode::cancelled);
        throw mapFailure(result, t, errorText);
    }
    if (t.head.status == 0) {
        long code = 0;
        curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &code);
        t.head.status = code;
    }
    if (onData) {
        t.deliverHead();
        t.head.body.clear();
    }
    return std::move(t.head);
}

}  // namespace

std::optional<std::string> HttpResponse::header(std::string_view name) const {
    auto key = asciiLower(name);
    for (const auto& [n, v] : headers)
        if (n == key) return v;
    return std::nullopt;
}

HttpResponse HttpClient::send(const HttpRequest& request) { return perform(request, nullptr, nullptr); }

HttpResponse HttpClient::stream(const HttpRequest& request, const HeadHandler& onHead, const DataHandler& onData) {
    return perform(request, &onHead, &onData);
}

void HttpClient::setDefaultCaBundle(std::optional<std::string> path) { defaultCa().set(std::move(path)); }

std::optional<std::string> HttpClient::defaultCaBundle() { return defaultCa().get(); }

}  // namespace tavik
