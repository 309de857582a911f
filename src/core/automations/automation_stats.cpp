// The figures over what the engine reported: per-automation totals, the
// room's totals with this month's share, per-step counters, run states, the
// arms of split tests, and the promotion of a test's clear winner.
//
// Counts come from the runs and steps in the database, read in one go on the
// database queue so no write falls between the queries of one answer;
// bookings and revenue come from the attribution cache afterwards, in US
// dollars only (other currencies are not converted).
#include "core/automations/automation_graph.h"
#include "core/automations/automation_store.h"
#include "core/leads/attribution_cache.h"
#include "core/leads/link_window.h"
#include "core/store/statement.h"
#include "core/store/tavik_db.h"
#include "core/store/tavik_schema.h"
#include "core/util/clock.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <numeric>
#include <string_view>

namespace tavik {
namespace {

constexpr std::string_view kArmLetters = "ABCDEF";
// Runs every arm needs before a test can end, and how far ahead the best arm
// must be of the next.
constexpr std::int64_t kMinRunsPerArm = 12;
constexpr double kWinMargin = 1.3;

// Runs of test people count nowhere in the totals. A run without a person
// is not a test person's run.
std::string statsNotTest(const char* personColumn) {
    return std::string(" AND IFNULL(") + personColumn + ",'') NOT IN " + TavikSchema::sqlTestPeople();
}

// Contacts, runs and failures per automation in one pass over the runs: a
// skipped or failed run reached nobody, so its person is no contact.
std::string statsRunsSql() {
    return "SELECT automation_id,\n"
           "       COUNT(DISTINCT CASE WHEN state NOT IN ('skipped','failed') THEN person_id END),\n"
           "       COUNT(*),\n"
           "       SUM(state = 'failed')\n"
           "  FROM automation_runs\n"
           " WHERE 1" +
           statsNotTest("person_id") + "\n GROUP BY automation_id\n ORDER BY automation_id";
}

std::string statsMessagesSql() {
    return "SELECT r.automation_id, COUNT(*)\n"
           "  FROM automation_steps s JOIN automation_runs r ON r.id = s.run_id\n"
           " WHERE s.outcome = 'sent'" +
           statsNotTest("r.person_id") + "\n GROUP BY r.automation_id\n ORDER BY r.automation_id";
}

// Sent steps whose run is not a test person's; a step whose run is gone
// still counts.
std::string summaryMessagesSql(bool sinceMonthStart) {
    return "SELECT COUNT(*) FROM automation_steps WHERE outcome = 'sent' AND run_id NOT IN (SELECT id FROM "
           "automation_runs\n    WHERE IFNULL(person_id,'') IN " +
           TavikSchema::sqlTestPeople() + ")" + (sinceMonthStart ? " AND at >= ?" : "");
}

std::string summaryContactsSql(bool sinceMonthStart) {
    return "SELECT COUNT(DISTINCT person_id) FROM automation_runs\n"
           " WHERE state NOT IN ('skipped','failed')" +
           statsNotTest("person_id") + (sinceMonthStart ? " AND started_at >= ?" : "");
}

constexpr const char* kSummaryTotalSql = "SELECT COUNT(*) FROM automations WHERE archived = 0";
constexpr const char* kSummaryTotalNewSql = "SELECT COUNT(*) FROM automations WHERE archived = 0 AND created_at >= ?";
constexpr const char* kSummaryActiveSql = "SELECT COUNT(*) FROM automations WHERE archived = 0 AND armed = 1";

// The per-step counters of one automation; none leaves out test people.
// The runs lead the joins: no index finds an automation's runs, so they are
// read once and their steps found through the run index, rather than every
// step of every automation being read to find the few that belong.
constexpr const char* kCardOutcomesSql =
    "SELECT s.node_id, s.outcome, COUNT(*)\n"
    "  FROM automation_runs r CROSS JOIN automation_steps s ON s.run_id = r.id\n"
    " WHERE r.automation_id = ? AND s.outcome IN ('sent','failed')\n"
    " GROUP BY s.node_id, s.outcome\n ORDER BY s.node_id";
constexpr const char* kCardReceiptsSql =
    "SELECT s.node_id, COUNT(m.delivered_at), COUNT(m.read_at)\n"
    "  FROM automation_runs r CROSS JOIN automation_steps s ON s.run_id = r.id\n"
    "  JOIN messages m ON m.external_id = s.message_id\n"
    " WHERE r.automation_id = ? AND s.outcome = 'sent'\n"
    " GROUP BY s.node_id\n ORDER BY s.node_id";
constexpr const char* kCardClicksSql =
    "SELECT s.node_id, COUNT(DISTINCT c.id)\n"
    "  FROM automation_runs r CROSS JOIN automation_steps s ON s.run_id = r.id\n"
    "  CROSS JOIN link_sends ls ON ls.message_id = s.message_id\n"
    "  CROSS JOIN link_clicks c ON c.link_send_id = ls.id\n"
    " WHERE r.automation_id = ?\n"
    " GROUP BY s.node_id\n ORDER BY s.node_id";
// The answer's key: its reply id, else its text. Meta that is not JSON has
// neither (json_extract would fail the whole query on it).
constexpr const char* kCardRepliesSql =
    "SELECT node_id, reply, COUNT(*) FROM (\n"
    "  SELECT s.node_id AS node_id,\n"
    "         CASE WHEN json_valid(s.meta_json) THEN\n"
    "           COALESCE(NULLIF(json_extract(s.meta_json,'$.replyId'),''),\n"
    "                    NULLIF(json_extract(s.meta_json,'$.reply'),''), '')\n"
    "         ELSE '' END AS reply\n"
    "    FROM automation_runs r CROSS JOIN automation_steps s ON s.run_id = r.id\n"
    "   WHERE r.automation_id = ? AND s.outcome = 'answered')\n"
    " GROUP BY node_id, reply\n ORDER BY node_id, reply";
constexpr const char* kCardWaitingSql =
    "SELECT r.last_node_id, COUNT(*), group_concat(IFNULL(p.display_name,''), '|')\n"
    "  FROM automation_runs r LEFT JOIN people p ON p.id = r.person_id\n"
    " WHERE r.automation_id = ? AND r.state = 'running' AND IFNULL(r.last_node_id,'') <> ''\n"
    " GROUP BY r.last_node_id\n ORDER BY r.last_node_id";
constexpr std::size_t kHereNames = 6;

constexpr const char* kTallySql =
    "SELECT state, COUNT(*) FROM automation_runs\n WHERE automation_id = ? GROUP BY state";

// A run's arm is the first variant any of its steps carries; runs without
// one are no part of a test. Test people are measured like everyone.
constexpr const char* kVariantsSql =
    "SELECT automation_id, variant, COUNT(*), SUM(IFNULL(skip_reason,'') = 'replied') FROM (\n"
    "  SELECT r.automation_id AS automation_id, r.skip_reason AS skip_reason,\n"
    "         (SELECT NULLIF(CAST(json_extract(s.meta_json,'$.variant') AS TEXT),'')\n"
    "            FROM automation_steps s\n"
    "           WHERE s.run_id = r.id AND json_valid(s.meta_json)\n"
    "             AND NULLIF(CAST(json_extract(s.meta_json,'$.variant') AS TEXT),'') IS NOT NULL\n"
    "           ORDER BY s.at LIMIT 1) AS variant\n"
    "    FROM automation_runs r)\n"
    " WHERE variant IS NOT NULL\n"
    " GROUP BY automation_id, variant\n ORDER BY automation_id, variant";

std::vector<std::string> splitNames(const std::string& joined) {
    std::vector<std::string> out;
    std::size_t from = 0;
    while (from <= joined.size() && out.size() < kHereNames) {
        const std::size_t bar = std::min(joined.find('|', from), joined.size());
        if (bar > from) out.push_back(joined.substr(from, bar - from));
        from = bar + 1;
    }
    return out;
}

// The shortest text that reads back as the same double, always with a
// fraction ("1700000000.0").
std::string promotedAtText(double at) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, at, std::chars_format::fixed);
    if (error != std::errc()) return std::to_string(at);
    std::string text(buffer, end);
    if (text.find('.') == std::string::npos) text += ".0";
    return text;
}

bool stillTesting(const AutomationNode& node, const char* kind) {
    const auto& config = node.config;
    const auto on = config.find("autoPromote");
    const auto promoted = config.find("promoted");
    return node.kind == kind && on != config.end() && on->second == "1" &&
           (promoted == config.end() || promoted->second.empty());
}

const AutomationStore::VariantStat* armOf(const std::vector<AutomationStore::VariantStat>* arms,
                                          std::string_view letter) {
    if (!arms) return nullptr;
    const auto it = std::find_if(arms->begin(), arms->end(),
                                 [&](const AutomationStore::VariantStat& v) { return v.variant == letter; });
    return it == arms->end() ? nullptr : &*it;
}

}  // namespace

std::map<std::string, AutomationStore::Stats> AutomationStore::stats() const {
    std::map<std::string, Stats> out;
    db_.read([&](sqlite3* db) {
        if (Statement st(db, statsRunsSql()); st) {
            while (st.step() == SQLITE_ROW) {
                Stats& s = out[st.text(0)];
                s.contacts = st.int64(1);
                s.runs = st.int64(2);
                s.failed = st.int64(3);
            }
        }
        if (Statement st(db, statsMessagesSql()); st) {
            while (st.step() == SQLITE_ROW) out[st.text(0)].messages = st.int64(1);
        }
    });
    if (const auto report = AttributionCache::report(0, LinkWindow::kAllEnd)) {
        for (const auto& row : report->automations) {
            Stats& s = out[row.id];
            s.converted = row.bookings;
            s.revenueCents = AttributionReport::cents(row.revenue);
        }
    }
    return out;
}

AutomationStore::Summary AutomationStore::summary() const {
    Summary out;
    const double now = clock_.now();
    const LinkWindow::Bounds month = LinkWindow(LinkWindow::month).bounds(now);
    db_.read([&](sqlite3* db) {
        const auto count = [&](const std::string& sql, bool sinceMonthStart, std::int64_t& field) {
            Statement st(db, sql);
            if (!st) return;
            if (sinceMonthStart) st.bind(1, month.from);
            if (st.step() == SQLITE_ROW) field = st.int64(0);
        };
        count(kSummaryTotalSql, false, out.total);
        count(kSummaryTotalNewSql, true, out.totalNew);
        count(kSummaryActiveSql, false, out.active);
        count(summaryContactsSql(false), false, out.contacts);
        count(summaryContactsSql(true), true, out.contactsNew);
        count(summaryMessagesSql(false), false, out.messages);
        count(summaryMessagesSql(true), true, out.messagesNew);
    });
    if (const auto all = AttributionCache::report(0, LinkWindow::kAllEnd))
        out.revenueCents = AttributionReport::cents(all->automationTotal.revenue);
    if (const auto thisMonth = AttributionCache::report(month.from, month.to))
        out.revenueCentsNew = AttributionReport::cents(thisMonth->automationTotal.revenue);
    return out;
}

std::map<std::string, AutomationStore::CardStats> AutomationStore::cardStats(const std::string& automationId) const {
    std::map<std::string, CardStats> out;
    db_.read([&](sqlite3* db) {
        const auto each = [&](const char* sql, const std::function<void(const Statement&, CardStats&)>& take) {
            Statement st(db, sql);
            if (!st) return;
            st.bind(1, automationId);
            while (st.step() == SQLITE_ROW) take(st, out[st.text(0)]);
        };
        each(kCardOutcomesSql,
             [](const Statement& st, CardStats& c) { (st.text(1) == "sent" ? c.sent : c.failed) += st.int64(2); });
        each(kCardReceiptsSql, [](const Statement& st, CardStats& c) {
            c.delivered = st.int64(1);
            c.opened = st.int64(2);
        });
        each(kCardClicksSql, [](const Statement& st, CardStats& c) { c.clicked = st.int64(1); });
        Statement replies(db, kCardRepliesSql);
        if (replies) {
            replies.bind(1, automationId);
            // A step without a key is left out, and so is its node if that
            // is all it has.
            while (replies.step() == SQLITE_ROW) {
                std::string key = replies.text(1);
                if (!key.empty()) out[replies.text(0)].replies[std::move(key)] += replies.int64(2);
            }
        }
        each(kCardWaitingSql, [](const Statement& st, CardStats& c) {
            c.here = st.int64(1);
            c.hereNames = splitNames(st.text(2));
        });
    });
    // A receipt can be missing while the message arrived: whatever was sent
    // and did not fail counts as delivered at least.
    for (auto& [node, c] : out) c.delivered = std::max(c.delivered, c.sent - c.failed);
    return out;
}

std::map<std::string, std::int64_t> AutomationStore::tally(const std::string& automationId) const {
    std::map<std::string, std::int64_t> out;
    db_.read([&](sqlite3* db) {
        Statement st(db, kTallySql);
        if (!st) return;
        st.bind(1, automationId);
        while (st.step() == SQLITE_ROW) out[st.text(0)] = st.int64(1);
    });
    return out;
}

AutomationStore::VariantStats AutomationStore::variantStats() const {
    std::map<std::string, std::map<std::string, VariantStat>> arms;
    const auto entry = [&arms](const std::string& automationId, const std::string& letter) -> VariantStat& {
        VariantStat& v = arms[automationId][letter];
        v.variant = letter;
        return v;
    };
    db_.read([&](sqlite3* db) {
        Statement st(db, kVariantsSql);
        if (!st) return;
        while (st.step() == SQLITE_ROW) {
            VariantStat& v = entry(st.text(0), st.text(1));
            v.sent = st.int64(2);
            v.replied = st.int64(3);
        }
    });
    if (const auto report = AttributionCache::report(0, LinkWindow::kAllEnd)) {
        for (const auto& row : report->automations) {
            for (const auto& arm : row.variants) {
                VariantStat& v = entry(row.id, arm.id);
                v.converted = arm.bookings;
                v.revenueCents = AttributionReport::cents(arm.revenue);
            }
        }
    }
    VariantStats out;
    for (auto& [automationId, byLetter] : arms) {
        auto& list = out[automationId];
        for (auto& [letter, v] : byLetter) list.push_back(std::move(v));  // the map keeps letters sorted
    }
    return out;
}

bool AutomationStore::promoteWinners(const VariantStats& stats) const {
    bool changed = false;
    for (const Automation& automation : all(false)) {
        const auto measured = stats.find(automation.id);
        const std::vector<VariantStat>* arms = measured == stats.end() ? nullptr : &measured->second;

        // Split steps: every arm needs its runs, and the best must clearly
        // lead the next.
        for (const AutomationNode& node : nodes(automation.id)) {
            if (!stillTesting(node, "split")) continue;
            const std::size_t n = AutomationGraph::arms(node).size();
            // An arm past the sixth has no letter, so it can never be measured.
            if (n <= 1 || n > kArmLetters.size()) continue;
            std::vector<VariantStat> taken(n);
            for (std::size_t i = 0; i < n; ++i) {
                if (const VariantStat* v = armOf(arms, kArmLetters.substr(i, 1))) taken[i] = *v;
            }
            if (std::any_of(taken.begin(), taken.end(), [](const VariantStat& v) { return v.sent < kMinRunsPerArm; }))
                continue;
            const bool byConversions =
                std::accumulate(taken.begin(), taken.end(), std::int64_t{0},
                                [](std::int64_t sum, const VariantStat& v) { return sum + v.converted; }) > 0;
            std::vector<double> rate(n);
            for (std::size_t i = 0; i < n; ++i)
                rate[i] = static_cast<double>(byConversions ? taken[i].converted : taken[i].replied) /
                          static_cast<double>(taken[i].sent);
            std::vector<std::size_t> order(n);
            std::iota(order.begin(), order.end(), std::size_t{0});
            std::stable_sort(order.begin(), order.end(),
                             [&](std::size_t a, std::size_t b) { return rate[a] > rate[b]; });
            const std::size_t best = order[0];
            if (!(rate[best] >= kWinMargin * rate[order[1]] && rate[best] > 0)) continue;

            nlohmann::json shares = nlohmann::json::array();
            for (std::size_t i = 0; i < n; ++i) shares.push_back({{"share", i == best ? 100 : 0}});
            AutomationMap config = node.config;
            config["arms"] = shares.dump();
            config["promoted"] = std::string(1, kArmLetters[best]);
            config["promotedAt"] = promotedAtText(clock_.now());
            if (setConfig(node.id, config)) changed = true;
        }

        // Message steps with a second text: version A against version B.
        for (const AutomationNode& node : nodes(automation.id)) {
            if (!stillTesting(node, "message")) continue;
            const auto textB = node.config.find("textB");
            if (textB == node.config.end() || textB->second.empty()) continue;
            const VariantStat* a = armOf(arms, "A");
            const VariantStat* b = armOf(arms, "B");
            if (!a || !b || a->sent < kMinRunsPerArm || b->sent < kMinRunsPerArm) continue;
            const bool byConversions = a->converted + b->converted > 0;
            const double rateA =
                static_cast<double>(byConversions ? a->converted : a->replied) / static_cast<double>(a->sent);
            const double rateB =
                static_cast<double>(byConversions ? b->converted : b->replied) / static_cast<double>(b->sent);
            // As for splits, a winner needs some evidence: two versions that
            // both got nothing are no result.
            AutomationMap config = node.config;
            if (rateB > 0 && rateA * kWinMargin <= rateB) {
                config["splitB"] = "100";
                config["promoted"] = "B";
            } else if (rateA > 0 && rateB * kWinMargin <= rateA) {
                config["splitB"] = "0";
                config["promoted"] = "A";
            } else {
                continue;
            }
            config["promotedAt"] = promotedAtText(clock_.now());
            if (setConfig(node.id, config)) changed = true;
        }
    }
    return changed;
}

}  // namespace tavik
