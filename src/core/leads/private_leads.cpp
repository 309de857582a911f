#include "core/leads/private_leads.h"

#include "core/gateway/tavik_sync.h"
#include "core/health/health_log.h"
#include "core/messaging/thread_query.h"
#include "core/platform/graphemes.h"
#include "core/store/demo_seed.h"
#include "core/store/statement.h"
#include "core/store/tavik_db.h"
#include "core/store/tavik_schema.h"
#include "core/team/actor.h"
#include "core/util/locked.h"
#include "core/util/serial_queue.h"
#include "core/util/utf8.h"

#include <nlohmann/json.hpp>

#include <atomic>

namespace tavik {
namespace {

Locked<PrivateLeads::Presenter>& privacyPresenter() {
    static Locked<PrivateLeads::Presenter> presenter;
    return presenter;
}

Locked<PrivateLeads::Neighbours>& forgetNeighbours() {
    static Locked<PrivateLeads::Neighbours> neighbours;
    return neighbours;
}

// The leads forgotten in this run, trimmed by every reconcile pass.
Locked<std::set<std::string>>& forgottenLeads() {
    static Locked<std::set<std::string>> handled;
    return handled;
}

// The service erasures go out one after the other, never holding the caller.
// Never destroyed: quitting does not wait for requests still in flight.
SerialQueue& erasureQueue() {
    static auto* queue = new SerialQueue("tavik.leads.erase");
    return *queue;
}

void noteGapOnce(std::atomic<bool>& said, const std::string& message) {
    if (!said.exchange(true)) HealthLog::shared().note("leads", message, false);
}

constexpr const char* kPrivateThreads = "(private = 1 OR archived = 1)";

std::string withoutAt(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != '@') out += c;
    return out;
}

void askAboutPrivacy(const std::string& shownName, bool unhiding, std::function<void()> accepted) {
    auto presenter = privacyPresenter().get();
    if (!presenter) {
        HealthLog::shared().note("leads", "The privacy window cannot be shown here yet.", false);
        return;
    }
    presenter(shownName, unhiding, std::move(accepted));
}

std::string nameShown(const std::string& name, const std::string& handle) { return name.empty() ? handle : name; }

}  // namespace

bool PrivateLeads::isPrivate(const std::string& person, const LeadEnv& env) {
    if (person.empty()) return false;
    bool found = false;
    env.db.read([&](sqlite3* h) {
        auto st = Statement::kept(
            h, std::string("SELECT 1 FROM threads WHERE person_id = ? AND ") + kPrivateThreads + " LIMIT 1");
        if (st) found = st.bind(1, person).step() == SQLITE_ROW;
    });
    return found;
}

std::set<std::string> PrivateLeads::personIds(const LeadEnv& env) {
    std::set<std::string> ids;
    env.db.read([&](sqlite3* h) {
        auto st = Statement::kept(h, std::string("SELECT DISTINCT person_id FROM threads WHERE ") + kPrivateThreads +
                                         " AND person_id IS NOT NULL AND person_id <> ''");
        while (st && st.step() == SQLITE_ROW) ids.insert(st.text(0));
    });
    return ids;
}

bool PrivateLeads::owns(std::string_view key, const std::vector<std::string>& prefixes) {
    for (const auto& prefix : prefixes) {
        if (key == prefix) return true;
        if (key.size() > prefix.size() && key.substr(0, prefix.size()) == prefix && key[prefix.size()] == '/')
            return true;
    }
    return false;
}

std::vector<std::string> PrivateLeads::names(const std::string& displayName, const std::string& handle) {
    const std::string cleanHandle = utf8::trimmed(withoutAt(handle));
    std::string name = utf8::trimmed(displayName);
    // A single word is too common to stand for this lead alone.
    int words = 0;
    bool inWord = false;
    for (char32_t c : utf8::decode(name)) {
        const bool blank = utf8::isWhiteSpace(c);
        if (!blank && !inWord) ++words;
        inWord = !blank;
    }
    if (words < 2) name.clear();
    std::vector<std::string> out;
    for (const std::string& candidate : {cleanHandle, name}) {
        if (graphemeCount(candidate) < 4) continue;
        if (utf8::lower(candidate).find("tavik") != std::string::npos) continue;
        out.push_back(candidate);
    }
    return out;
}

void PrivateLeads::forget(const std::string& person, const std::string& name, const std::string& handle,
                          const LeadEnv& env) {
    if (person.empty()) return;
    forgottenLeads().mutate([&](auto& handled) { handled.insert(person); });
    const std::string key = TavikSchema::personKey(person);
    const auto mentions = names(name, handle);
    eraseSummaries(person, env);

    static std::atomic<bool> saidIndex{false}, saidMorning{false};
    const auto neighbours = forgetNeighbours().get();
    if (neighbours.forgetObservations)
        neighbours.forgetObservations(key, mentions);
    else
        noteGapOnce(saidIndex,
                    "A forgotten lead's knowledge observations were kept: the knowledge index is not built yet.");
    if (neighbours.redactMorningRead)
        neighbours.redactMorningRead(key, mentions);
    else
        noteGapOnce(saidMorning, "A forgotten lead's morning read lines were kept: the morning read is not built yet.");

    erasureQueue().async([key, mentions] { eraseOnServer(key, mentions); });
}

void PrivateLeads::eraseSummaries(const std::string& person, const LeadEnv& env) {
    std::vector<std::string> ids;
    env.db.read([&](sqlite3* h) {
        Statement st(
            h, "SELECT id FROM summaries WHERE person_id = ? AND kind NOT IN ('call_transcript','call_evidence')");
        if (!st) return;
        st.bind(1, person);
        while (st.step() == SQLITE_ROW)
            if (auto id = st.optText(0)) ids.push_back(*id);
    });
    // One transaction per summary: a refused delete leaves that one and the
    // rest still go.
    for (const auto& id : ids) {
        env.db.apply("summaries", id, "delete", TavikDB::defaultActor(),
                     [&](sqlite3* h) { return DemoSeed::exec(h, "DELETE FROM summaries WHERE id = ?", {id}); });
    }
}

void PrivateLeads::eraseOnServer(const std::string& key, const std::vector<std::string>& names) {
    const nlohmann::json body = {{"prefixes", nlohmann::json::array({key})}, {"names", names}};
    // The redaction goes out whatever the erase answered; neither answer is
    // read, and a failure waits for the next time the lead is forgotten.
    for (const char* path : {"/brain/erase", "/brain/read/redact"}) {
        try {
            TavikSync::callGateway(path, body, false);
        } catch (...) {}
    }
}

void PrivateLeads::reconcileOwnerOnly(const LeadEnv& env) {
    if (!Actor::isOwner()) return;
    const auto current = personIds(env);
    std::set<std::string> fresh;
    forgottenLeads().mutate([&](auto& handled) {
        // A lead brought back leaves the set, so hiding them again forgets again.
        std::erase_if(handled, [&](const std::string& id) { return !current.contains(id); });
        for (const auto& id : current)
            if (!handled.contains(id)) fresh.insert(id);
    });
    if (fresh.empty()) return;
    struct Lead {
        std::string id, name, handle;
    };
    std::vector<Lead> leads;
    env.db.read([&](sqlite3* h) {
        Statement st(h, "SELECT id, display_name, handle FROM people");
        while (st && st.step() == SQLITE_ROW) {
            std::string id = st.text(0);
            if (fresh.contains(id)) leads.push_back({std::move(id), st.text(1), st.text(2)});
        }
    });
    for (const auto& lead : leads) forget(lead.id, lead.name, lead.handle, env);
}

void PrivateLeads::toggle(const std::string& threadId, const std::string& person, const std::string& name,
                          const std::string& handle, bool isPrivate, const LeadEnv& env) {
    // An archived thread that is not private is offered for hiding.
    if (isPrivate)
        confirmUnhide(threadId, name, handle, env);
    else
        confirmHide(threadId, person, name, handle, env);
}

void PrivateLeads::confirmHide(const std::string& threadId, const std::string& person, const std::string& name,
                               const std::string& handle, const LeadEnv& env) {
    if (!Actor::isOwner()) return;
    askAboutPrivacy(nameShown(name, handle), false,
                    [threadId, person, name, handle, env] { hide(threadId, person, name, handle, env); });
}

void PrivateLeads::confirmUnhide(const std::string& threadId, const std::string& name, const std::string& handle,
                                 const LeadEnv& env) {
    if (!Actor::isOwner()) return;
    askAboutPrivacy(nameShown(name, handle), true, [threadId, env] {
        // The role may have changed while the window was open.
        if (!Actor::isOwner()) return;
        ThreadQuery::setPrivate(env.db, env.clock, Actor::role(), threadId, false);
    });
}

void PrivateLeads::hide(const std::string& threadId, const std::string& person, const std::string& name,
                        const std::string& handle, const LeadEnv& env) {
    if (!Actor::isOwner()) return;
    ThreadQuery::setPrivate(env.db, env.clock, Actor::role(), threadId, true);
    forget(person, name, handle, env);
}

void PrivateLeads::installPresenter(Presenter presenter) { privacyPresenter().set(std::move(presenter)); }

void PrivateLeads::installNeighbours(Neighbours neighbours) { forgetNeighbours().set(std::move(neighbours)); }

void PrivateLeads::settleErasures() {
    erasureQueue().sync([] {});
}

void PrivateLeads::resetForTesting() { forgottenLeads().set({}); }

}  // namespace tavik
