#include "core/leads/profile_tab_model.h"

#include "core/health/health_log.h"
#include "core/leads/summary_store.h"
#include "core/store/tavik_db.h"
#include "core/team/actor.h"
#include "core/util/utf8.h"

#include <thread>
#include <utility>

namespace tavik {

ProfileTabModel::ProfileTabModel(Env env) : env_(std::move(env)) {
    if (!env_.runTask) env_.runTask = [](std::function<void()> task) { std::thread(std::move(task)).detach(); };
}

ProfileTabModel::~ProfileTabModel() = default;

LeadEnv ProfileTabModel::leads() const { return env_.leads ? *env_.leads : LeadEnv::app(); }

void ProfileTabModel::show(const ThreadRowModel& row, std::int64_t revision) {
    const bool otherLead = key_.empty() || row.id != row_.id;
    std::string key = row.id + "#" + std::to_string(revision);
    const bool rekeyed = key != key_;
    row_ = row;
    key_ = std::move(key);
    if (otherLead) {
        // Each lead unfolds its own sections the first time its read loads,
        // and never shows the previous lead's record while its own loads.
        open_.clear();
        openSeeded_ = false;
        person_ = {};
        chat_.reset();
        loaded_ = false;
    }
    if (rekeyed) {
        const std::uint64_t generation = ++generation_;
        const std::string identity = Actor::accessIdentity();
        const bool readAllowed = !isPrivate();
        TavikDB* db = &leads().db;
        env_.runTask([this, alive = alive_.watch(), db, person = row_.id, generation, identity, readAllowed] {
            Loaded loaded = load(*db, person, readAllowed);
            MainThread::post([this, alive, generation, identity, loaded = std::move(loaded)]() mutable {
                if (alive.expired()) return;
                land(generation, identity, std::move(loaded.person), std::move(loaded.chat));
            });
        });
    }
    changed_.notify();
}

ProfileTabModel::Loaded ProfileTabModel::load(TavikDB& db, const std::string& person, bool withRead) {
    std::optional<PersonProfile> profile;
    std::optional<SummaryStore::Row> row;
    db.read([&](sqlite3* h) {
        profile = ProfileQuery::read(h, person);
        if (withRead) row = SummaryStore::fetch(h, person, "chat");
    });
    Loaded out;
    if (profile) out.person = std::move(*profile);
    if (row) out.chat = row->decode();
    return out;
}

void ProfileTabModel::land(std::uint64_t generation, const std::string& identity, PersonProfile person,
                           std::optional<ChatSummary> chat) {
    // Overtaken by a newer load, or loaded for an account no longer signed in.
    if (generation != generation_ || Actor::accessIdentity() != identity) return;
    person_ = std::move(person);
    chat_ = std::move(chat);
    loaded_ = true;
    // Seeded from the first read that loads; a lead without one yet waits.
    if (!openSeeded_ && chat_) {
        if (!chat_->quotes.empty()) open_.insert(kQuotes);
        if (!chat_->questions.empty()) open_.insert(kQuestions);
        openSeeded_ = true;
    }
    changed_.notify();
}

void ProfileTabModel::setChat(std::optional<ChatSummary> chat) {
    if (chat == chat_) return;
    chat_ = std::move(chat);
    changed_.notify();
}

void ProfileTabModel::toggle(const std::string& key) {
    if (!open_.erase(key)) open_.insert(key);
    changed_.notify();
}

std::optional<Corrections::Verdict> ProfileTabModel::marked(const std::string& text) const {
    const auto it = marked_.find(text);
    if (it == marked_.end()) return std::nullopt;
    return it->second;
}

bool ProfileTabModel::mark(Corrections::Subject subject, const std::string& text, Corrections::Verdict verdict) {
    const LeadEnv env = leads();
    if (!Corrections::record(env.db, subject, row_.id, text, "", "", "", verdict, Actor::me(), env.clock)) {
        // Not stored: the item keeps offering both verdicts, so the user can
        // try again; the failure is left where support looks.
        HealthLog::shared().note("corrections",
                                 std::string("A ") + Corrections::text(verdict) + " mark on a " +
                                     Corrections::text(subject) + " of the lead's read could not be saved.",
                                 false);
        return false;
    }
    marked_[text] = verdict;
    changed_.notify();
    return true;
}

void ProfileTabModel::reloadPerson() {
    auto profile = ProfileQuery::load(leads().db, row_.id);
    if (!profile || *profile == person_) return;
    person_ = std::move(*profile);
    changed_.notify();
}

Subscription ProfileTabModel::observe(std::function<void()> changed) const { return changed_.add(std::move(changed)); }

bool ProfileTabModel::outboundOrigin(const std::vector<ThreadTag>& tags) {
    for (const auto& tag : tags) {
        if (tag.tagID && *tag.tagID == "tag_origin_outbound") return true;
        if (tag.facet && *tag.facet == "origin" && utf8::lower(utf8::trimmed(tag.label)) == "outbound") return true;
    }
    return false;
}

std::string ProfileTabModel::handleText(const std::string& handle) {
    if (handle.empty()) return {};
    const std::size_t first = handle.find_first_not_of('@');
    if (first == std::string::npos) return "@";
    const std::size_t last = handle.find_last_not_of('@');
    return "@" + handle.substr(first, last - first + 1);
}

}  // namespace tavik
