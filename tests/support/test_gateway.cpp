#include "support/test_gateway.h"

#include "core/net/http_client.h"
#include "core/util/ascii.h"
#include "support/temp_home.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>

namespace tavik::test {
namespace {

// Certificates made once per test process: an authority, a server
// certificate for 127.0.0.1 and localhost, and one for another name only.
struct TestPki {
    TempDir dir;
    EVP_PKEY* caKey = nullptr;
    X509* ca = nullptr;
    EVP_PKEY* goodKey = nullptr;
    X509* good = nullptr;
    EVP_PKEY* wrongKey = nullptr;
    X509* wrong = nullptr;
    std::string caFile;

    static const TestPki& shared() {
        static TestPki pki;
        return pki;
    }

private:
    TestPki() {
        caKey = newKey();
        ca = makeCert(caKey, "Tavik Test Authority", nullptr, nullptr, nullptr, 1);
        goodKey = newKey();
        good = makeCert(goodKey, "127.0.0.1", ca, caKey, "IP:127.0.0.1,DNS:localhost", 2);
        wrongKey = newKey();
        wrong = makeCert(wrongKey, "other.invalid", ca, caKey, "DNS:other.invalid", 3);
        caFile = (dir.path() / "test-authority.pem").string();
        BIO* out = BIO_new_file(caFile.c_str(), "w");
        if (!out || PEM_write_bio_X509(out, ca) != 1) throw std::runtime_error("cannot write the test authority");
        BIO_free(out);
    }

    static EVP_PKEY* newKey() {
        EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
        if (!key) throw std::runtime_error("key generation failed");
        return key;
    }

    static void addExt(X509* cert, X509V3_CTX* ctx, int nid, const char* value) {
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, ctx, nid, value);
        if (!ext) throw std::runtime_error(std::string("bad certificate extension ") + value);
        X509_add_ext(cert, ext, -1);
        X509_EXTENSION_free(ext);
    }

    static X509* makeCert(EVP_PKEY* key, const char* cn, X509* issuer, EVP_PKEY* issuerKey, const char* san,
                          long serial) {
        X509* cert = X509_new();
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 7 * 86400L);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn), -1, -1, 0);
        X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, issuer ? issuer : cert, cert, nullptr, nullptr, 0);
        addExt(cert, &ctx, NID_subject_key_identifier, "hash");
        if (issuer) {
            addExt(cert, &ctx, NID_basic_constraints, "critical,CA:FALSE");
            addExt(cert, &ctx, NID_key_usage, "critical,digitalSignature");
            addExt(cert, &ctx, NID_ext_key_usage, "serverAuth");
            addExt(cert, &ctx, NID_subject_alt_name, san);
            addExt(cert, &ctx, NID_authority_key_identifier, "keyid:always");
        } else {
            addExt(cert, &ctx, NID_basic_constraints, "critical,CA:TRUE");
            addExt(cert, &ctx, NID_key_usage, "critical,keyCertSign,cRLSign");
        }
        if (X509_sign(cert, issuer ? issuerKey : key, EVP_sha256()) == 0) throw std::runtime_error("signing failed");
        return cert;
    }
};

struct Route {
    TestGateway::Handler handler;
};

}  // namespace

std::optional<std::string> GatewayRequest::header(const std::string& name) const {
    for (const auto& [n, v] : headers)
        if (equalsIgnoringAsciiCase(n, name)) return v;
    return std::nullopt;
}

Reply Reply::json(const nlohmann::json& value, int status) {
    Reply r;
    r.status = status;
    r.body = value.dump();
    return r;
}

Reply Reply::text(std::string body, int status, std::string contentType) {
    Reply r;
    r.status = status;
    r.body = std::move(body);
    r.contentType = std::move(contentType);
    return r;
}

Reply Reply::stream(std::vector<StreamPiece> pieces, StreamEnd end, std::string contentType) {
    Reply r;
    r.chunked = true;
    r.pieces = std::move(pieces);
    r.end = end;
    r.contentType = std::move(contentType);
    return r;
}

Reply& Reply::header(std::string name, std::string value) {
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
}

Reply& Reply::after(std::chrono::milliseconds wait) {
    delay = wait;
    return *this;
}

struct TestGateway::Impl {
    std::unique_ptr<httplib::Server> server;
    std::thread thread;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    bool stopping = false;
    std::map<std::pair<std::string, std::string>, Route> routes;
    std::vector<GatewayRequest> log;
    std::size_t streamsLeft = 0;
    bool compress = true;

    // Waits up to `span`; false when the gateway is stopping.
    bool pause(std::chrono::milliseconds span) {
        std::unique_lock lock(mutex);
        return !changed.wait_for(lock, span, [&] { return stopping; });
    }

    void noteStreamLeft() {
        std::lock_guard lock(mutex);
        ++streamsLeft;
        changed.notify_all();
    }

    void serve(const httplib::Request& req, httplib::Response& res) {
        GatewayRequest entry;
        entry.method = req.method;
        entry.path = req.path;
        entry.target = req.target;
        for (const auto& [n, v] : req.headers) entry.headers.emplace_back(n, v);
        entry.body = req.body;
        entry.json = nlohmann::json::parse(req.body, nullptr, false);
        entry.bodyIsJson = !entry.json.is_discarded();
        if (!entry.bodyIsJson) entry.json = nullptr;

        TestGateway::Handler handler;
        {
            std::lock_guard lock(mutex);
            log.push_back(entry);
            changed.notify_all();
            auto it = routes.find({req.method, req.path});
            if (it != routes.end()) handler = it->second.handler;
            // The server picks the answer's encoding from the request's offer;
            // without an offer it sends the bytes as they are. (The request
            // is the server's own object, handed over as const.)
            if (!compress) const_cast<httplib::Request&>(req).headers.erase("Accept-Encoding");
        }
        Reply reply = handler ? handler(entry) : Reply::json({{"error", "no route"}}, 404);
        if (reply.delay.count() > 0 && !pause(reply.delay)) {
            res.status = 503;
            return;
        }
        res.status = reply.status;
        for (const auto& [n, v] : reply.headers) res.set_header(n, v);

        if (reply.chunked) {
            auto pieces = std::make_shared<std::vector<StreamPiece>>(std::move(reply.pieces));
            auto end = reply.end;
            res.set_chunked_content_provider(reply.contentType, [this, pieces, end](size_t, httplib::DataSink& sink) {
                for (const auto& piece : *pieces) {
                    if (piece.after.count() > 0 && !pause(piece.after)) return false;
                    if (!sink.write(piece.bytes.data(), piece.bytes.size())) {
                        noteStreamLeft();
                        return false;
                    }
                }
                switch (end) {
                    case StreamEnd::finish:
                        sink.done();
                        return true;
                    case StreamEnd::drop:
                        return false;
                    case StreamEnd::hold:
                        while (pause(std::chrono::milliseconds(20))) {}
                        return false;
                }
                return false;
            });
            return;
        }
        if (reply.fillerBytes > 0) {
            res.set_content_provider(reply.fillerBytes, reply.contentType,
                                     [](size_t, size_t length, httplib::DataSink& sink) {
                                         static const std::string block(64 * 1024, 'x');
                                         return sink.write(block.data(), std::min(length, block.size()));
                                     });
            return;
        }
        if (reply.declaredLength && *reply.declaredLength > reply.body.size()) {
            auto body = std::make_shared<std::string>(std::move(reply.body));
            res.set_content_provider(*reply.declaredLength, reply.contentType,
                                     [body](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset < body->size())
                                             sink.write(body->data() + offset, body->size() - offset);
                                         return false;  // close before the announced length
                                     });
            return;
        }
        res.set_content(reply.body, reply.contentType.c_str());
    }
};

TestGateway::TestGateway(Mode mode) : impl_(std::make_unique<Impl>()), mode_(mode) {
    // A client that goes away mid-answer must not end the test process.
    ::signal(SIGPIPE, SIG_IGN);
    if (mode == Mode::plain) {
        impl_->server = std::make_unique<httplib::Server>();
    } else {
        const auto& pki = TestPki::shared();
        impl_->server = mode == Mode::tls ? std::make_unique<httplib::SSLServer>(pki.good, pki.goodKey)
                                          : std::make_unique<httplib::SSLServer>(pki.wrong, pki.wrongKey);
        previousCa_ = HttpClient::defaultCaBundle();
        HttpClient::setDefaultCaBundle(pki.caFile);
    }
    if (!impl_->server->is_valid()) throw std::runtime_error("test gateway could not start");
    auto handler = [impl = impl_.get()](const httplib::Request& req, httplib::Response& res) { impl->serve(req, res); };
    impl_->server->Get(".*", handler);
    impl_->server->Post(".*", handler);
    impl_->server->Put(".*", handler);
    impl_->server->Patch(".*", handler);
    impl_->server->Delete(".*", handler);
    impl_->server->set_keep_alive_max_count(1);
    port_ = impl_->server->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("test gateway could not bind");
    impl_->thread = std::thread([server = impl_->server.get()] { server->listen_after_bind(); });
    // The server ignores a stop that comes before its accept loop runs.
    while (!impl_->server->is_running()) std::this_thread::sleep_for(std::chrono::microseconds(200));
}

TestGateway::~TestGateway() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
        impl_->changed.notify_all();
    }
    impl_->server->stop();
    if (impl_->thread.joinable()) impl_->thread.join();
    if (mode_ != Mode::plain) HttpClient::setDefaultCaBundle(previousCa_);
}

std::string TestGateway::baseUrl() const { return baseUrlFor("127.0.0.1"); }

std::string TestGateway::baseUrlFor(const std::string& host) const {
    return std::string(mode_ == Mode::plain ? "http://" : "https://") + host + ":" + std::to_string(port_);
}

std::string TestGateway::caPath() { return TestPki::shared().caFile; }

void TestGateway::on(const std::string& method, const std::string& path, Reply reply) {
    on(method, path, Handler([reply](const GatewayRequest&) { return reply; }));
}

void TestGateway::on(const std::string& method, const std::string& path, Handler handler) {
    std::lock_guard lock(impl_->mutex);
    impl_->routes[{method, path}] = Route{std::move(handler)};
}

void TestGateway::setCompression(bool on) {
    std::lock_guard lock(impl_->mutex);
    impl_->compress = on;
}

std::vector<GatewayRequest> TestGateway::requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->log;
}

std::vector<GatewayRequest> TestGateway::requests(const std::string& path) const {
    std::lock_guard lock(impl_->mutex);
    std::vector<GatewayRequest> out;
    for (const auto& r : impl_->log)
        if (r.path == path) out.push_back(r);
    return out;
}

std::size_t TestGateway::requestCount() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->log.size();
}

void TestGateway::clearLog() {
    std::lock_guard lock(impl_->mutex);
    impl_->log.clear();
}

bool TestGateway::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(impl_->mutex);
    return impl_->changed.wait_for(lock, timeout, [&] { return impl_->log.size() >= count; });
}

std::size_t TestGateway::streamsLeftByClient() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->streamsLeft;
}

bool TestGateway::waitForStreamLeftByClient(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(impl_->mutex);
    return impl_->changed.wait_for(lock, timeout, [&] { return impl_->streamsLeft > 0; });
}

SilentListener::SilentListener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) throw std::runtime_error("socket failed");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 64) != 0)
        throw std::runtime_error("silent listener could not bind");
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
}

SilentListener::~SilentListener() {
    if (fd_ >= 0) ::close(fd_);
}

std::string SilentListener::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

}  // namespace tavik::test
