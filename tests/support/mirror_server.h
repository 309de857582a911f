#pragma once
// A stateful mirror server on the loopback test gateway: a change log with
// sequence numbers and actors that "/os/push" appends to, "/os/pull" pages
// through (with "more" and the member-access snapshot and its revision),
// "/os/status" tells the head of, and a recorder of "/os/reconcile".
//
//   MirrorServer server;                       // routes installed
//   server.append({.tbl = "people", ...});     // a change made elsewhere
//   server.gateway().on("/os/pull", [&](const GatewayRequest& r) {
//       auto answer = server.answerPull(r.json); // wrap the real answer
//       answer.erase("access");
//       return Reply::json(answer);
//   });
#include "support/test_gateway.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tavik::test {

class MirrorServer {
public:
    struct Change {
        std::int64_t seq = 0;
        std::string tbl;
        std::string key;
        std::string op = "upsert";  // "upsert" or "delete"
        std::string actor;
        nlohmann::json row;  // the row of an upsert
        std::optional<nlohmann::json> fields;
        double at = 0;
    };
    struct Reconcile {
        std::string tbl;
        std::vector<std::string> keys;
    };

    MirrorServer();

    TestGateway& gateway() { return gateway_; }
    std::string baseUrl() const { return gateway_.baseUrl(); }

    // The sequence number of the last change.
    std::int64_t seq() const;
    std::vector<Change> log() const;
    // The changes of one table, in order.
    std::vector<Change> log(const std::string& table) const;
    // Adds a change made elsewhere; returns its sequence number.
    std::int64_t append(Change change);
    std::vector<Reconcile> reconciles() const;

    // The snapshot every pull answer carries; null leaves it out.
    void setAccess(nlohmann::json snapshot);
    nlohmann::json access() const;
    // Rows per pull page.
    void setPageSize(std::size_t rows);

    // The answers the routes give, for tests that wrap them.
    nlohmann::json answerPull(const nlohmann::json& body) const;
    nlohmann::json answerPush(const nlohmann::json& body);
    nlohmann::json answerStatus() const;
    nlohmann::json answerReconcile(const nlohmann::json& body);
    // Scripts the four routes with the answers above (done at construction).
    void installRoutes();

private:
    TestGateway gateway_;
    mutable std::mutex mutex_;
    std::vector<Change> log_;
    std::vector<Reconcile> reconciles_;
    nlohmann::json access_ = {{"revision", "rev-1"}, {"role", "owner"}};
    std::size_t pageSize_ = 100;
};

}  // namespace tavik::test
