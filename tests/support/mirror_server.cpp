#include "support/mirror_server.h"

#include <algorithm>

namespace tavik::test {

using nlohmann::json;

MirrorServer::MirrorServer() { installRoutes(); }

void MirrorServer::installRoutes() {
    gateway_.on("/os/push", [this](const GatewayRequest& r) { return Reply::json(answerPush(r.json)); });
    gateway_.on("/os/pull", [this](const GatewayRequest& r) { return Reply::json(answerPull(r.json)); });
    gateway_.on("/os/status", [this](const GatewayRequest&) { return Reply::json(answerStatus()); });
    gateway_.on("/os/reconcile", [this](const GatewayRequest& r) { return Reply::json(answerReconcile(r.json)); });
}

std::int64_t MirrorServer::seq() const {
    std::lock_guard lock(mutex_);
    return log_.empty() ? 0 : log_.back().seq;
}

std::vector<MirrorServer::Change> MirrorServer::log() const {
    std::lock_guard lock(mutex_);
    return log_;
}

std::vector<MirrorServer::Change> MirrorServer::log(const std::string& table) const {
    std::lock_guard lock(mutex_);
    std::vector<Change> out;
    for (const auto& c : log_)
        if (c.tbl == table) out.push_back(c);
    return out;
}

std::int64_t MirrorServer::append(Change change) {
    std::lock_guard lock(mutex_);
    change.seq = (log_.empty() ? 0 : log_.back().seq) + 1;
    log_.push_back(std::move(change));
    return log_.back().seq;
}

std::vector<MirrorServer::Reconcile> MirrorServer::reconciles() const {
    std::lock_guard lock(mutex_);
    return reconciles_;
}

void MirrorServer::setAccess(json snapshot) {
    std::lock_guard lock(mutex_);
    access_ = std::move(snapshot);
}

json MirrorServer::access() const {
    std::lock_guard lock(mutex_);
    return access_;
}

void MirrorServer::setPageSize(std::size_t rows) {
    std::lock_guard lock(mutex_);
    pageSize_ = rows;
}

json MirrorServer::answerPull(const json& body) const {
    std::int64_t since = 0;
    if (body.is_object() && body.contains("since") && body["since"].is_number_integer())
        since = body["since"].get<std::int64_t>();
    std::lock_guard lock(mutex_);
    json rows = json::array();
    std::int64_t last = since;
    bool more = false;
    // The log is in sequence order: start right after `since`.
    auto from =
        std::upper_bound(log_.begin(), log_.end(), since, [](std::int64_t s, const Change& c) { return s < c.seq; });
    for (auto it = from; it != log_.end(); ++it) {
        const auto& c = *it;
        if (rows.size() >= pageSize_) {
            more = true;
            break;
        }
        json row = {{"tbl", c.tbl}, {"key", c.key}, {"op", c.op}, {"actor", c.actor}, {"at", c.at}};
        if (c.op != "delete") row["row"] = c.row;
        if (c.fields) row["fields"] = *c.fields;
        rows.push_back(std::move(row));
        last = c.seq;
    }
    json answer = {{"ok", true}, {"rows", std::move(rows)}, {"seq", last}, {"more", more}};
    if (!access_.is_null()) answer["access"] = access_;
    return answer;
}

json MirrorServer::answerPush(const json& body) {
    std::lock_guard lock(mutex_);
    std::int64_t written = 0;
    if (body.is_object() && body.contains("rows") && body["rows"].is_array()) {
        for (const auto& r : body["rows"]) {
            if (!r.is_object() || !r.contains("tbl") || !r.contains("key")) continue;
            Change c;
            c.seq = (log_.empty() ? 0 : log_.back().seq) + 1;
            c.tbl = r.value("tbl", "");
            c.key = r.value("key", "");
            c.op = r.value("op", "upsert");
            c.actor = r.value("actor", "");
            c.at = r.value("at", 0.0);
            if (r.contains("row")) c.row = r["row"];
            if (r.contains("fields")) c.fields = r["fields"];
            log_.push_back(std::move(c));
            ++written;
        }
    }
    return {{"ok", true}, {"written", written}};
}

json MirrorServer::answerStatus() const { return {{"seq", seq()}}; }

json MirrorServer::answerReconcile(const json& body) {
    Reconcile r;
    if (body.is_object()) {
        r.tbl = body.value("tbl", "");
        if (body.contains("keys") && body["keys"].is_array())
            for (const auto& k : body["keys"])
                if (k.is_string()) r.keys.push_back(k.get<std::string>());
    }
    std::lock_guard lock(mutex_);
    reconciles_.push_back(std::move(r));
    return {{"ok", true}};
}

}  // namespace tavik::test
