#pragma once
// The loopback gateway every network test talks to: a real HTTP(S) server on
// 127.0.0.1 with an ephemeral port, answering from scripted routes and
// keeping a log of every request it received.
//
//   TestGateway gw;                                   // plain HTTP
//   gw.on("/team/list", Reply::json({{"ok", true}}));
//   gw.on("/run", [](const GatewayRequest& r) { ... return Reply::json(...); });
//   gw.on("/run", Reply::stream({{0ms, "data: ...\n\n"}, {50ms, "..."}}));
//   gw.requests();                                    // what arrived
//
//   TestGateway tls(TestGateway::Mode::tls);          // certificate made at test time;
//                                                     // its authority is handed to libcurl
//
// Unscripted paths answer 404 {"error":"no route"}. Every wait inside the
// server (delays, stalls, held streams) ends when the gateway is destroyed.
#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tavik::test {

using GatewayHeaders = std::vector<std::pair<std::string, std::string>>;

struct GatewayRequest {
    std::string method;
    std::string path;    // without the query
    std::string target;  // as sent, query included
    GatewayHeaders headers;
    std::string body;
    nlohmann::json json;  // the parsed body; null when it is not JSON
    bool bodyIsJson = false;

    std::optional<std::string> header(const std::string& name) const;  // any letter case
};

// One piece of a streamed (chunked) answer, sent after waiting `after`.
struct StreamPiece {
    std::chrono::milliseconds after{0};
    std::string bytes;
};

enum class StreamEnd {
    finish,  // the terminating chunk: a clean end
    drop,    // close the connection without it: a cut-off answer
    hold,    // keep the connection open and silent until the client leaves or the gateway stops
};

struct Reply {
    int status = 200;
    GatewayHeaders headers;
    std::string contentType = "application/json";
    std::string body;
    // Wait before anything of the answer is sent.
    std::chrono::milliseconds delay{0};
    // Announce a longer length than the body holds and close after the body.
    std::optional<std::size_t> declaredLength;
    // Send this many filler bytes (with their length) instead of `body`,
    // without holding them in memory.
    std::size_t fillerBytes = 0;

    // Chunked answer made of `pieces` (the body is ignored).
    bool chunked = false;
    std::vector<StreamPiece> pieces;
    StreamEnd end = StreamEnd::finish;

    static Reply json(const nlohmann::json& value, int status = 200);
    static Reply text(std::string body, int status = 200, std::string contentType = "text/plain");
    static Reply stream(std::vector<StreamPiece> pieces, StreamEnd end = StreamEnd::finish,
                        std::string contentType = "text/event-stream");
    Reply& header(std::string name, std::string value);
    Reply& after(std::chrono::milliseconds wait);
};

class TestGateway {
public:
    enum class Mode {
        plain,         // http://127.0.0.1
        tls,           // https with a certificate for 127.0.0.1 and localhost
        tlsWrongName,  // https with a certificate for another host name only
    };
    using Handler = std::function<Reply(const GatewayRequest&)>;

    explicit TestGateway(Mode mode = Mode::plain);
    ~TestGateway();
    TestGateway(const TestGateway&) = delete;
    TestGateway& operator=(const TestGateway&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" or "https://127.0.0.1:<port>".
    std::string baseUrl() const;
    // The same server under another host name ("localhost").
    std::string baseUrlFor(const std::string& host) const;
    // PEM file of the authority that signed the TLS certificates (same for
    // every gateway of the process). In TLS modes the gateway makes it the
    // process-wide trusted authority while it lives.
    static std::string caPath();

    // Scripts `path` for `method` (a later script replaces an earlier one).
    void on(const std::string& method, const std::string& path, Reply reply);
    void on(const std::string& method, const std::string& path, Handler handler);
    // POST, the gateway's one method.
    void on(const std::string& path, Reply reply) { on("POST", path, std::move(reply)); }
    void on(const std::string& path, Handler handler) { on("POST", path, std::move(handler)); }

    // Off: answers go out uncompressed whatever encodings the client offers
    // (a benchmark then measures the client, not the server's compressor).
    // On by default, as a real server compresses.
    void setCompression(bool on);

    std::vector<GatewayRequest> requests() const;
    std::vector<GatewayRequest> requests(const std::string& path) const;
    std::size_t requestCount() const;
    void clearLog();
    // Waits until at least `count` requests arrived; false on timeout.
    bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;

    // Streamed answers the client left before their end (the server saw the
    // connection close under it).
    std::size_t streamsLeftByClient() const;
    bool waitForStreamLeftByClient(std::chrono::milliseconds timeout) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int port_ = 0;
    Mode mode_;
    std::optional<std::string> previousCa_;
};

// A listener on 127.0.0.1 that takes connections and never answers: the
// kernel completes the handshake, nothing is ever read or written.
class SilentListener {
public:
    SilentListener();
    ~SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    int port() const { return port_; }
    std::string baseUrl() const;

private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace tavik::test
