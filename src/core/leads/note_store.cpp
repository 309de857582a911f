#include "core/leads/note_store.h"

#include "core/platform/graphemes.h"
#include "core/store/demo_seed.h"
#include "core/store/statement.h"
#include "core/store/tavik_db.h"
#include "core/util/clock.h"
#include "core/util/comma_list.h"
#include "core/util/utf8.h"

#include <algorithm>
#include <cstdint>

namespace tavik {

std::vector<PersonNote> NoteStore::load(const std::string& person, const LeadEnv& env) {
    std::vector<PersonNote> out;
    if (person.empty()) return out;
    env.db.read([&](sqlite3* h) {
        auto st = Statement::kept(h,
                                  "SELECT id, body, author_id, mentions, created_at\n"
                                  "  FROM notes WHERE person_id = ?\n"
                                  " ORDER BY created_at DESC LIMIT " +
                                      std::to_string(kPageSize));
        if (!st) return;
        st.bind(1, person);
        while (st.step() == SQLITE_ROW)
            out.push_back({st.text(0), st.text(1), st.text(2), person, commaList(st.text(3)), st.real(4)});
    });
    return out;
}

std::vector<std::pair<PersonNote, std::string>> NoteStore::byAuthor(const std::string& author, int limit,
                                                                    const LeadEnv& env) {
    std::vector<std::pair<PersonNote, std::string>> out;
    if (author.empty()) return out;
    // The limit is bound like the author: the statement's text never changes.
    static constexpr const char* kSql =
        "SELECT n.id, n.body, n.author_id, IFNULL(n.mentions,''), n.created_at,\n"
        "       n.person_id, p.display_name\n"
        "  FROM notes n JOIN people p ON p.id = n.person_id\n"
        " WHERE n.author_id = ? AND p.deleted = 0\n"
        " ORDER BY n.created_at DESC LIMIT ?";
    env.db.read([&](sqlite3* h) {
        Statement st(h, kSql);
        if (!st) return;
        st.bind(1, author);
        st.bind(2, std::max(limit, 0));
        while (st.step() == SQLITE_ROW) {
            PersonNote note{st.text(0), st.text(1), st.text(2), st.text(5), commaList(st.text(3)), st.real(4)};
            out.emplace_back(std::move(note), st.text(6));
        }
    });
    return out;
}

bool NoteStore::remove(const std::string& noteId, const std::string& person, const LeadEnv& env) {
    const double now = env.clock.now();
    return env.db.apply("notes", noteId, "delete", TavikDB::defaultActor(), [&](sqlite3* h) {
        // Only this lead's note: an id of another lead's note, or one that is
        // gone, writes nothing at all (no touch of the lead, no logged delete).
        if (!DemoSeed::exec(h, "DELETE FROM notes WHERE id = ? AND person_id = ?", {noteId, person})) return false;
        if (sqlite3_changes(h) == 0) return false;
        return DemoSeed::exec(h, "UPDATE people SET updated_at = ? WHERE id = ?", {now, person});
    });
}

std::vector<std::string> NoteStore::mentions(std::string_view text, const std::vector<TeamMember>& roster) {
    std::vector<std::string> ids;
    if (text.find('@') == std::string_view::npos) return ids;
    struct Named {
        std::size_t length;
        const TeamMember* member;
    };
    std::vector<Named> named;
    named.reserve(roster.size());
    for (const auto& m : roster) {
        // A nameless member would match every "@"; nobody means them.
        if (m.name.empty()) continue;
        named.push_back({graphemeCount(m.name), &m});
    }
    std::stable_sort(named.begin(), named.end(), [](const Named& a, const Named& b) { return a.length > b.length; });
    const std::string folded = utf8::lower(text);
    for (const auto& n : named) {
        if (folded.find("@" + utf8::lower(n.member->name)) != std::string::npos) ids.push_back(n.member->id);
    }
    return ids;
}

}  // namespace tavik
