// What the engine needs to know of the leads, single lead events, and the
// engine tick the Instagram pull loop drives.
#include "core/automations/automation_sync.h"
#include "core/automations/automation_sync_state.h"
#include "core/gateway/tavik_sync.h"
#include "core/messaging/identities.h"
#include "core/store/statement.h"
#include "core/store/tavik_db.h"
#include "core/team/actor.h"
#include "core/util/utf8.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <exception>
#include <thread>
#include <utility>

namespace tavik {
namespace {

using nlohmann::json;

// Facts travel at most this many to a request.
constexpr std::size_t kFactsPerRequest = 400;

// A bare number (a placeholder an inbox gives an unnamed lead) is no name.
bool factsNameIsNumber(const std::string& name) {
    const std::u32string chars = utf8::decode(name);
    return std::all_of(chars.begin(), chars.end(), [](char32_t c) {
        return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
    });
}

// The answer's "started" as text; 0 when it is absent.
std::string factsStartedText(const json& reply) {
    auto it = reply.find("started");
    if (it == reply.end() || it->is_null()) return "0";
    return it->is_string() ? it->get<std::string>() : it->dump();
}

void postFacts(const json& facts) { TavikSync::callGateway("/automations/facts", {{"facts", facts}}, false); }

}  // namespace

json AutomationSync::facts(const std::string& person, const std::string& igsid) {
    std::string name;
    std::string stage;
    json tags = json::array();
    db().read([&](sqlite3* h) {
        Statement row(h, "SELECT display_name, stage FROM people WHERE id = ? LIMIT 1");
        if (row) {
            row.bind(1, person);
            if (row.step() == SQLITE_ROW) {
                name = row.text(0);
                stage = row.text(1);
            }
        }
        Statement labels(h,
                         "SELECT tags.label FROM person_tags JOIN tags ON tags.id = person_tags.tag_id "
                         "WHERE person_tags.person_id = ?");
        if (labels) {
            labels.bind(1, person);
            while (labels.step() == SQLITE_ROW) tags.push_back(labels.text(0));
        }
    });
    if (factsNameIsNumber(name)) name.clear();
    return {{"igsid", igsid}, {"name", name}, {"stage", stage}, {"tags", std::move(tags)}};
}

void AutomationSync::pushAllFacts() {
    std::vector<std::pair<std::string, std::string>> owners;  // (person, igsid)
    db().read([&](sqlite3* h) {
        Statement st(h, "SELECT person_id, value FROM identities WHERE kind = 'igsid'");
        if (!st) return;
        while (st.step() == SQLITE_ROW) owners.emplace_back(st.text(0), st.text(1));
    });
    for (std::size_t start = 0; start < owners.size(); start += kFactsPerRequest) {
        const std::size_t end = std::min(owners.size(), start + kFactsPerRequest);
        json chunk = json::array();
        for (std::size_t i = start; i < end; ++i) chunk.push_back(facts(owners[i].first, owners[i].second));
        // A chunk that fails is skipped: the next launch sends everything again.
        try {
            postFacts(chunk);
        } catch (const std::exception&) {}
    }
}

void AutomationSync::fire(const std::string& event, const std::string& value, const std::string& person,
                          std::int64_t amountCents) {
    std::thread([event, value, person, amountCents] {
        const auto igsid = Identities(db()).igsid(person);
        if (!igsid) {
            setStatus("lastFire", event + ": no Instagram id for " + person);
            return;
        }
        // The engine sees the lead's current name, stage and tags before the event.
        try {
            postFacts(json::array({facts(person, *igsid)}));
        } catch (const std::exception&) {}
        json body{{"event", event}, {"value", value}, {"igsid", *igsid}};
        if (amountCents > 0) body["amountCents"] = amountCents;
        try {
            const json reply = TavikSync::callGateway("/automations/fire", body, false);
            setStatus("lastFire", event + " \u2192 " + factsStartedText(reply) + " run(s)");
        } catch (const std::exception& e) {
            setStatus("lastFire", event + " failed: " + e.what());
        }
    }).detach();
}

void AutomationSync::tick() {
    if (!AutomationSyncState::primed().exchange(true)) {
        // The first tick of a launch sends everything once, flagged or not.
        pushAll();
        pushAllFacts();
    } else if (dirty()) {
        pushAll();
    }
    if (Actor::may("automations")) pull();
}

void AutomationEngine::fire(const std::string& event, const std::string& value, const std::string& person,
                            std::int64_t amountCents) {
    // Tag and stage events are not sent from this machine.
    if (event == "tag_added" || event == "stage_changed") return;
    AutomationSync::fire(event, value, person, amountCents);
}

}  // namespace tavik
