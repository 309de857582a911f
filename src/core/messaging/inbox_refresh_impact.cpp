#include "core/messaging/inbox_refresh_impact.h"

#include "core/store/statement.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace tavik {
namespace {

// Summaries rows whose bodies feed row fields (triage and automatic
// follow-up): a change of one rebuilds the rows besides the lead's panels.
constexpr std::array<std::string_view, 3> kImpactRowSummaryPrefixes = {"sum_inbox_state_", "sum_followup_state_",
                                                                       "sum_followup_control_"};
// Every per-lead summaries row whose owner shows in its id, in the order they are tried.
constexpr std::array<std::string_view, 4> kImpactOwnedSummaryPrefixes = {"sum_inbox_state_", "sum_followup_state_",
                                                                         "sum_followup_control_", "sum_chat_"};
// Owners are read this many ids per statement, well under SQLite's limit of bound values.
constexpr std::size_t kImpactOwnerChunk = 200;

bool impactStartsWithAny(std::string_view key, const auto& prefixes) {
    for (const auto prefix : prefixes) {
        if (key.starts_with(prefix)) return true;
    }
    return false;
}

void impactEveryPanel(InboxRefreshImpact& impact) {
    impact.reloadRows = true;
    impact.allPanels = true;
}

void impactOfSummary(InboxRefreshImpact& impact, const std::string& key,
                     const std::map<std::string, std::string>& owners) {
    std::string owner;
    if (const auto found = owners.find(key); found != owners.end()) {
        owner = found->second;
    } else {
        for (const auto prefix : kImpactOwnedSummaryPrefixes) {
            if (key.starts_with(prefix)) {
                owner = key.substr(prefix.size());
                break;
            }
        }
    }
    if (owner.empty()) {
        impactEveryPanel(impact);
        return;
    }
    impact.panels.insert(owner);
    if (impactStartsWithAny(key, kImpactRowSummaryPrefixes)) impact.reloadRows = true;
}

// A lead's own row or its tags: the rows and that lead's panels. A key that
// names nobody can only be answered by refreshing every panel.
void impactOfLead(InboxRefreshImpact& impact, const std::string& person) {
    impact.reloadRows = true;
    if (person.empty()) {
        impact.allPanels = true;
    } else {
        impact.panels.insert(person);
    }
}

}  // namespace

InboxRefreshImpact InboxRefreshImpact::classify(const std::vector<TavikDB::Change>& batch,
                                                const std::map<std::string, std::string>& summaryOwners) {
    constexpr std::string_view kPersonKeyPrefix = "person/";
    InboxRefreshImpact impact;
    for (const auto& change : batch) {
        const std::string& table = change.table;
        const std::string& key = change.key;
        if (table == "presence" || table == "team_reads" || table == "notion_pages") continue;
        if (table == "automation_runs") {
            impact.reloadRows = true;
        } else if (table.starts_with("automation")) {
            continue;
        } else if (table == "summaries") {
            impactOfSummary(impact, key, summaryOwners);
        } else if (table == "people") {
            impactOfLead(impact, key.starts_with(kPersonKeyPrefix) ? key.substr(kPersonKeyPrefix.size()) : key);
        } else if (table == "person_tags" || table == "tag_reviews") {
            impactOfLead(impact, key.substr(0, key.find('|')));
        } else if (table == "threads" || table == "messages") {
            impact.reloadRows = true;
        } else {
            impactEveryPanel(impact);
        }
    }
    return impact;
}

InboxRefreshImpact InboxRefreshImpact::resolve(TavikDB& db, const std::vector<TavikDB::Change>& batch) {
    std::set<std::string> ids;
    for (const auto& change : batch) {
        if (change.table == "summaries") ids.insert(change.key);
    }
    std::map<std::string, std::string> owners;
    if (!ids.empty()) {
        const std::vector<std::string> list(ids.begin(), ids.end());
        db.read([&](sqlite3* h) {
            for (std::size_t start = 0; start < list.size(); start += kImpactOwnerChunk) {
                const std::size_t count = std::min(kImpactOwnerChunk, list.size() - start);
                std::string sql = "SELECT id, person_id FROM summaries WHERE id IN (";
                for (std::size_t i = 0; i < count; ++i) sql += i == 0 ? "?" : ",?";
                sql += ")";
                // A statement that cannot be prepared was reported by the
                // preparer; its ids fall back to their prefixes.
                Statement st(h, sql);
                if (!st) continue;
                for (std::size_t i = 0; i < count; ++i) st.bind(static_cast<int>(i + 1), list[start + i]);
                while (st.step() == SQLITE_ROW) {
                    std::string person = st.text(1);
                    if (!person.empty()) owners[st.text(0)] = std::move(person);
                }
            }
        });
    }
    return classify(batch, owners);
}

}  // namespace tavik
