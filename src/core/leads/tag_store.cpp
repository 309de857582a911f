#include "core/leads/tag_store.h"

#include "core/health/health_log.h"
#include "core/leads/tag_decisions.h"
#include "core/messaging/inbox_signal_display.h"
#include "core/platform/graphemes.h"
#include "core/store/demo_seed.h"
#include "core/store/statement.h"
#include "core/store/tavik_db.h"
#include "core/team/actor.h"
#include "core/util/clock.h"
#include "core/util/json_string_list.h"
#include "core/util/utf8.h"

#include <atomic>
#include <utility>

namespace tavik {
namespace {

Locked<TagStore::ReviewClearer>& reviewClearer() {
    static Locked<TagStore::ReviewClearer> clearer;
    return clearer;
}

std::string personTagKey(const std::string& person, const std::string& tag) { return person + "|" + tag; }

TagRecord tagRecordAt(const Statement& st, int first) {
    return {st.text(first), st.text(first + 1), st.optText(first + 2), st.optText(first + 3), st.optText(first + 4)};
}

// The person's other tags of the tag's exclusive facet, as (id, label); by a
// machine, only those not applied by hand.
std::vector<std::pair<std::string, std::string>> facetSiblings(sqlite3* h, const std::string& tagId,
                                                               const std::string& person, bool byMachine) {
    std::string facet;
    {
        Statement st(h, "SELECT IFNULL(facet,''), exclusive FROM tags WHERE id = ?");
        if (!st || st.bind(1, tagId).step() != SQLITE_ROW || st.int64(1) != 1) return {};
        facet = st.text(0);
    }
    if (facet.empty()) return {};
    std::vector<std::pair<std::string, std::string>> siblings;
    Statement st(h, std::string("SELECT t.id, t.label FROM person_tags pt JOIN tags t ON t.id = pt.tag_id\n"
                                " WHERE pt.person_id = ? AND t.facet = ? AND t.exclusive = 1 AND t.id <> ?") +
                        (byMachine ? " AND pt.by <> 'human'" : ""));
    if (!st) return {};
    st.bind(1, person).bind(2, facet).bind(3, tagId);
    while (st.step() == SQLITE_ROW) {
        if (st.isNull(0) || st.isNull(1)) continue;
        siblings.emplace_back(st.text(0), st.text(1));
    }
    return siblings;
}

bool deletePersonTag(sqlite3* h, const std::string& person, const std::string& tag, double now) {
    return DemoSeed::exec(h, "DELETE FROM person_tags WHERE person_id = ? AND tag_id = ?", {person, tag}) &&
           DemoSeed::exec(h, "UPDATE people SET updated_at = ? WHERE id = ?", {now, person});
}

// One logged write: the facet's siblings go, the catalogue row exists (only
// its label and time change when it does), the person carries the tag.
bool writeApplied(const LeadEnv& env, const std::string& label, const std::string& tag, const std::string& person,
                  bool byMachine, const std::string& insert, std::vector<DemoSeed::B> values) {
    const double now = env.clock.now();
    values.insert(values.begin(), {person, tag, now, Actor::me()});
    return env.db.apply("person_tags", personTagKey(person, tag), "insert", TavikDB::defaultActor(), [&](sqlite3* h) {
        for (const auto& sibling : facetSiblings(h, tag, person, byMachine)) {
            if (!DemoSeed::exec(h, "DELETE FROM person_tags WHERE person_id = ? AND tag_id = ?",
                                {person, sibling.first}))
                return false;
            TavikDB::noteDeleted(h, "person_tags", personTagKey(person, sibling.first));
        }
        return DemoSeed::exec(h,
                              "INSERT INTO tags(id, label, updated_at) VALUES(?,?,?)\n"
                              "ON CONFLICT(id) DO UPDATE SET label = excluded.label, updated_at = excluded.updated_at",
                              {tag, label, now}) &&
               DemoSeed::exec(h, insert, values) &&
               DemoSeed::exec(h, "UPDATE people SET updated_at = ? WHERE id = ?", {now, person});
    });
}

bool writeRemoved(const LeadEnv& env, const std::string& tag, const std::string& person) {
    const double now = env.clock.now();
    return env.db.apply("person_tags", personTagKey(person, tag), "delete", TavikDB::defaultActor(),
                        [&](sqlite3* h) { return deletePersonTag(h, person, tag, now); });
}

}  // namespace

std::vector<PersonTagPresentation> PersonTagPresentation::load(const std::string& person, const LeadEnv& env) {
    std::vector<PersonTagPresentation> out;
    env.db.read([&](sqlite3* h) { out = read(person, h); });
    return out;
}

std::vector<PersonTagPresentation> PersonTagPresentation::read(const std::string& person, sqlite3* db) {
    if (person.empty()) return {};
    std::vector<PersonTagPresentation> out;
    Statement st(db, R"(SELECT g.id, g.label, g.rule, g.kind, g.facet,
       pt.why, pt.by, pt.evidence, pt.confidence, pt.at
FROM person_tags pt JOIN tags g ON g.id = pt.tag_id
WHERE pt.person_id = ? AND IFNULL(g.hidden,0) = 0
ORDER BY pt.at ASC)");
    if (!st) return {};
    st.bind(1, person);
    while (st.step() == SQLITE_ROW) {
        PersonTagPresentation p;
        p.tag = tagRecordAt(st, 0);
        if (p.tag.id.empty()) continue;
        // A conversation the business opened is a fact of the thread, not a
        // tag of the person.
        if (InboxSignalDisplay::isOutboundOrigin(p.tag.id, p.tag.label, p.tag.facet)) continue;
        p.why = st.text(5);
        p.by = st.optText(6).value_or("human");
        p.evidence = parseJsonStringList(st.text(7)).value_or(std::vector<std::string>{});
        p.confidence = st.real(8);
        p.at = st.real(9);
        out.push_back(std::move(p));
    }
    return out;
}

TagStore& TagStore::shared() {
    static TagStore store(LeadEnv::app());
    return store;
}

TagStore::TagStore(LeadEnv env) : env_(env) {}

std::vector<TagRecord> TagStore::all() const { return all_.get(); }

Subscription TagStore::observe(std::function<void()> changed) const { return changed_.add(std::move(changed)); }

void TagStore::loadAll() {
    std::vector<TagRecord> tags;
    env_.db.read([&](sqlite3* h) {
        Statement st(h, R"(SELECT id, label, rule, kind, facet FROM tags
 WHERE IFNULL(hidden,0) = 0
 ORDER BY label COLLATE NOCASE ASC)");
        while (st && st.step() == SQLITE_ROW) {
            if (st.isNull(0) || st.text(0).empty()) continue;
            tags.push_back(tagRecordAt(st, 0));
        }
    });
    const bool changed = all_.mutate([&](auto& all) {
        if (all == tags) return false;
        all = std::move(tags);
        return true;
    });
    if (changed) changed_.notify();
}

bool TagStore::add(const std::string& label, const std::string& person) {
    const std::string trimmed = utf8::trimmed(label);
    if (trimmed.empty() || person.empty()) return false;
    const std::string tag = resolveId(trimmed, env_);
    // Read before the write, which replaces the assistant's own row.
    const auto prior = TagDecisions::priorWhy(person, tag, env_);
    if (!writeApplied(env_, trimmed, tag, person, false,
                      "INSERT OR REPLACE INTO person_tags(person_id, tag_id, at, added_by, by)\n"
                      "VALUES(?,?,?,?,'human')",
                      {}))
        return false;
    if (prior) {
        TagDecisions::record(person, tag, "yes", *prior, env_);
        clearReview(tag, person);
    }
    loadAll();
    // The automation engine drops "tag_added" events on this machine, so
    // nothing is handed to it.
    return true;
}

bool TagStore::remove(const std::string& tagId, const std::string& person) {
    if (tagId.empty() || person.empty()) return false;
    const auto prior = TagDecisions::priorWhy(person, tagId, env_);
    if (!writeRemoved(env_, tagId, person)) return false;
    if (prior) {
        TagDecisions::record(person, tagId, "no", *prior, env_);
        clearReview(tagId, person);
    }
    return true;
}

bool TagStore::addByAutomation(const std::string& label, const std::string& person, const std::string& why,
                               const LeadEnv& env) {
    const std::string trimmed = utf8::trimmed(label);
    if (trimmed.empty() || person.empty()) return false;
    return writeApplied(env, trimmed, id(trimmed), person, true,
                        "INSERT OR REPLACE INTO person_tags(person_id, tag_id, at, added_by, by, why)\n"
                        "VALUES(?,?,?,?,'automation',?)",
                        {why});
}

bool TagStore::removeByAutomation(const std::string& label, const std::string& person, const LeadEnv& env) {
    const std::string trimmed = utf8::trimmed(label);
    if (trimmed.empty() || person.empty()) return false;
    return writeRemoved(env, id(trimmed), person);
}

std::vector<std::string> TagStore::clearFacet(const std::string& tagId, const std::string& person, bool byMachine,
                                              const LeadEnv& env) {
    std::vector<std::pair<std::string, std::string>> siblings;
    env.db.read([&](sqlite3* h) { siblings = facetSiblings(h, tagId, person, byMachine); });
    std::vector<std::string> labels;
    for (const auto& [sibling, label] : siblings) {
        writeRemoved(env, sibling, person);
        labels.push_back(label);
    }
    return labels;
}

std::string TagStore::resolveId(const std::string& label, const LeadEnv& env) {
    const std::string trimmed = utf8::trimmed(label);
    if (trimmed.empty()) return id(trimmed);
    std::optional<std::string> found;
    env.db.read([&](sqlite3* h) {
        Statement st(h, R"(SELECT id FROM tags WHERE label = ? COLLATE NOCASE
 ORDER BY CASE WHEN kind IS NULL THEN 1 ELSE 0 END, id
 LIMIT 1)");
        if (st && st.bind(1, trimmed).step() == SQLITE_ROW) found = st.optText(0);
    });
    return found ? *found : id(trimmed);
}

std::string TagStore::id(const std::string& label) {
    const std::string folded = utf8::lower(utf8::trimmed(label));
    std::string out = "tag_";
    for (std::string_view cluster : graphemeClusters(folded)) {
        const auto points = utf8::decode(cluster);
        if (!points.empty() && utf8::isLetterOrDigit(points.front()))
            out += cluster;
        else
            out += '_';
    }
    return out;
}

void TagStore::installReviewClearer(ReviewClearer clearer) { reviewClearer().set(std::move(clearer)); }

void TagStore::clearReview(const std::string& tagId, const std::string& person) {
    if (auto clear = reviewClearer().get()) {
        clear(tagId, person);
        return;
    }
    static std::atomic<bool> said{false};
    if (!said.exchange(true))
        HealthLog::shared().note("leads", "A confirmed tag's suggestion stays pending: tag review is not built yet.",
                                 false);
}

}  // namespace tavik
