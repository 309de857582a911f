#include "support/inbox_fixture.h"

#include "core/store/demo_seed.h"
#include "core/store/tavik_db.h"
#include "core/store/tavik_schema.h"

#include <nlohmann/json.hpp>

#include <random>
#include <string>
#include <vector>

namespace tavik::test {
namespace {

using nlohmann::json;
using V = std::vector<DemoSeed::B>;

struct FixtureTag {
    const char* id;
    const char* label;
    const char* facet;
    int hidden;
};

// Built-in signal vocabulary and a few of the workspace's own.
const FixtureTag kFixtureTags[] = {
    {"tag_temp_hot", "Hot lead", "temperature", 0},           {"tag_temp_cold", "Cold", "temperature", 0},
    {"tag_temp_unknown", "Not enough yet", "temperature", 1}, {"tag_sig_price", "Asked for price", "signal", 0},
    {"tag_sig_call", "Asked for a call", "signal", 0},        {"tag_obj_price", "Price objection", "objection", 0},
    {"tag_fact_window", "Window closing", "engagement", 0},   {"tag_fact_noreply", "No reply", "engagement", 0},
    {"tag_origin_outbound", "Outbound", "origin", 0},         {"tag_vip", "VIP", "", 0},
    {"tag_sep", "Split\x01label\x02here", "custom", 0},
};

const char* const kFixtureKinds[] = {"text", "image", "video", "voice", "share", "system", "story_reply"};

}  // namespace

std::string TriageBody::text() const {
    return json{{"version", 1},
                {"source", source},
                {"lastAt", lastAt},
                {"stage", stage},
                {"reminder", reminder},
                {"assessmentPending", assessmentPending},
                {"attention", attention},
                {"sales", sales},
                {"automation", automation},
                {"action", action},
                {"reason", reason},
                {"intent", intent},
                {"evidence", evidence},
                {"fit", fit},
                {"fitEvidence", json::array()},
                {"fitCriterion", ""},
                {"profileReasons", json::array()},
                {"rank", rank},
                {"waitingSince", waitingSince},
                {"expiresAt", expiresAt}}
        .dump();
}

bool InboxFixture::write(TavikDB& db) const {
    std::mt19937 rng(seed);
    auto pick = [&](std::uint32_t n) { return static_cast<int>(rng() % n); };
    const auto& stages = TavikSchema::stages();

    return db.writeLocal([&](sqlite3* h) {
        auto run = [&](const char* sql, const V& values) { return DemoSeed::exec(h, sql, values); };
        for (int m = 1; m <= 5; ++m) {
            const std::string id = "team_" + std::to_string(m);
            if (!run("INSERT INTO team (id, name, avatar_path, active, updated_at) VALUES (?,?,?,?,?)",
                     {id, m == 3 ? std::string("  ") : "Member " + std::to_string(m) + " Surname",
                      m % 2 ? DemoSeed::B("/avatars/" + id + ".jpg") : DemoSeed::B(), std::int64_t{m == 5 ? 0 : 1},
                      now}))
                return false;
        }
        for (const auto& t : kFixtureTags) {
            if (!run("INSERT INTO tags (id, label, facet, hidden, updated_at) VALUES (?,?,?,?,?)",
                     {std::string(t.id), std::string(t.label), DemoSeed::textOrNull(t.facet), std::int64_t{t.hidden},
                      now}))
                return false;
        }
        for (const char* handle : {"excluded0", "excluded1"}) {
            if (!run("INSERT INTO excluded_accounts (handle, at) VALUES (?,?)", {std::string(handle), now}))
                return false;
        }

        for (int i = 0; i < conversations; ++i) {
            const std::string person = "p_" + std::to_string(i);
            const std::string thread = "t_" + std::to_string(i);
            const std::string handle = i < 2 ? "@Excluded" + std::to_string(i) : "@Lead" + std::to_string(i);
            const auto& stage = stages[static_cast<std::size_t>(i) % stages.size()];
            const std::string stageKey = i % 29 == 5 ? std::string("custom_stage") : stage.key;
            const int setter = pick(7), closer = pick(7);
            auto member = [](int n) -> DemoSeed::B {
                if (n == 0) return {};
                if (n == 6) return std::string("team_gone");
                return "team_" + std::to_string(n);
            };
            const int verified = pick(3);
            if (!run("INSERT INTO people (id, display_name, handle, stage, setter_id, closer_id, avatar_path, deleted, "
                     "ig_verified, updated_at) VALUES (?,?,?,?,?,?,?,?,?,?)",
                     {person, "Lead " + std::to_string(i), handle, stageKey, member(setter), member(closer),
                      i % 4 ? DemoSeed::B("/people/" + person + ".jpg") : DemoSeed::B(),
                      std::int64_t{i % 97 == 50 ? 1 : 0},
                      verified == 2 ? DemoSeed::B() : DemoSeed::B(std::int64_t{verified}), now}))
                return false;

            // Messages walk back from a recent time; the thread's summary
            // columns follow them as the messaging engine keeps them.
            double at = now - 60.0 * (i + 1) - pick(86400 * 3);
            const int count = i % 23 == 7 ? 0 : 1 + pick(static_cast<std::uint32_t>(messagesPerThread * 2 - 1));
            std::optional<double> lastAt, lastInbound;
            for (int k = 0; k < count; ++k) {
                const bool in = pick(3) != 0;
                const char* kind = kFixtureKinds[pick(7)];
                const bool words = std::string(kind) == "text" || pick(4) == 0;
                DemoSeed::B state;
                if (!in) {
                    switch (pick(6)) {
                        case 0:
                            state = std::string("refused");
                            break;
                        case 1:
                            state = std::string("no_recipient");
                            break;
                        case 2:
                            state = std::string("sent");
                            break;
                        default:
                            break;  // NULL: sent, or waiting for its answer
                    }
                }
                const double sent = at - 600.0 * k;
                if (!lastAt || sent > *lastAt) lastAt = sent;
                if (in && (!lastInbound || sent > *lastInbound)) lastInbound = sent;
                const std::string id = (in ? "x_" : "m_") + std::to_string(i) + "_" + std::to_string(k);
                if (!run("INSERT INTO messages (id, thread_id, direction, kind, body, sent_at, read_at, send_state, "
                         "updated_at) VALUES (?,?,?,?,?,?,?,?,?)",
                         {id, thread, std::string(in ? "in" : "out"), std::string(kind),
                          words ? DemoSeed::B("message " + std::to_string(k) + " of " + person) : DemoSeed::B(), sent,
                          !in && pick(2) ? DemoSeed::B(sent + 30) : DemoSeed::B(), state, sent}))
                    return false;
            }
            const bool noTime = i % 31 == 9;
            auto opt = [](std::optional<double> v) { return v ? DemoSeed::B(*v) : DemoSeed::B(); };
            if (!run("INSERT INTO threads (id, person_id, channel, last_message_at, last_inbound_at, unread, "
                     "window_expires_at, archived, private, spam, spam_why, automation, automation_why, follow_up_at, "
                     "updated_at) VALUES (?,?,'instagram',?,?,?,?,?,?,?,?,?,?,?,?)",
                     {thread, person, noTime ? DemoSeed::B() : opt(lastAt), opt(lastInbound), std::int64_t{pick(4)},
                      lastInbound && pick(2) ? DemoSeed::B(*lastInbound + 86400) : DemoSeed::B(),
                      std::int64_t{i % 11 == 3 ? 1 : 0}, std::int64_t{i % 13 == 4 ? 1 : 0},
                      std::int64_t{i % 17 == 6 ? 1 : 0},
                      i % 17 == 6 ? DemoSeed::B(std::string("Sent a link to a giveaway")) : DemoSeed::B(),
                      std::int64_t{i % 19 == 8 ? 1 : 0},
                      i % 19 == 8 ? DemoSeed::B(std::string("Another account's auto-reply")) : DemoSeed::B(),
                      i % 5 == 2 ? DemoSeed::B(now + 3600.0 * (i % 48)) : DemoSeed::B(), now}))
                return false;

            // Two to four tags: applier, reason, evidence and confidence
            // sometimes missing.
            const int tagCount = pick(5);
            for (int k = 0; k < tagCount; ++k) {
                const auto& t = kFixtureTags[(i + k * 3) % std::size(kFixtureTags)];
                const int shape = pick(4);
                if (!run("INSERT OR IGNORE INTO person_tags (person_id, tag_id, at, by, why, evidence, confidence) "
                         "VALUES (?,?,?,?,?,?,?)",
                         {person, std::string(t.id), at - 100.0 * k, std::string(shape == 0 ? "human" : "ai"),
                          shape == 1 ? DemoSeed::B() : DemoSeed::B("because " + std::string(t.label)),
                          shape == 2 ? DemoSeed::B() : DemoSeed::B(std::string("[\"quote one\",\"quote\\u0001two\"]")),
                          shape == 3 ? DemoSeed::B() : DemoSeed::B(0.5 + 0.1 * pick(6))}))
                    return false;
            }

            // Summaries the service writes: a follow-up state matching the
            // latest message, a dismissal for some, and triage records.
            if (lastAt && i % 3 == 0) {
                json followup = {{"version", i % 2 ? 1 : 2},
                                 {"needed", true},
                                 {"reason", "pricing"},
                                 {"quote", "how much?"},
                                 {"messageId", "x_" + std::to_string(i) + "_0"},
                                 {"sentAt", *lastAt}};
                json state = {{"version", 1},        {"messageId", "x_" + std::to_string(i) + "_0"},
                              {"lastAt", *lastAt},   {"stage", stageKey},
                              {"reminder", 0},       {"expiresAt", now + 86400},
                              {"followup", followup}};
                if (!run("INSERT INTO summaries (id, person_id, kind, body, generated_at, updated_at) "
                         "VALUES (?,?,'followup_state',?,?,?)",
                         {"sum_followup_state_" + person, person, state.dump(), now, now}))
                    return false;
                if (i % 9 == 0 && !run("INSERT INTO summaries (id, person_id, kind, body, generated_at, updated_at) "
                                       "VALUES (?,?,'followup_control',?,?,?)",
                                       {"sum_followup_control_" + person, person,
                                        json{{"messageId", followup["messageId"]}}.dump(), now, now}))
                    return false;
            }
            if (lastAt && i % 4 == 1) {
                const std::string triage = TriageBody{.source = "src_" + std::to_string(i),
                                                      .lastAt = *lastAt,
                                                      .stage = stageKey,
                                                      .assessmentPending = i % 8 == 1,
                                                      .sales = i % 2 == 1,
                                                      .rank = 100 + i % 300,
                                                      .waitingSince = *lastAt,
                                                      .expiresAt = now + 3600}
                                               .text();
                if (!run("INSERT INTO summaries (id, person_id, kind, body, generated_at, updated_at) "
                         "VALUES (?,?,'inbox_state',?,?,?)",
                         {"sum_inbox_state_" + person, person, triage, now, now}))
                    return false;
            }
            if (i % 7 == 2 && !run("INSERT INTO calls (id, person_id, scheduled_at, status, created_at, updated_at) "
                                   "VALUES (?,?,?,?,?,?)",
                                   {"c_" + person, person, now + (i % 2 ? 7200.0 : -7200.0),
                                    std::string(i % 3 ? "booked" : "done"), at - 50, now}))
                return false;
            if (i % 10 == 4 &&
                !run(
                    "INSERT INTO payments (id, person_id, provider, status, verified, occurred_at, created_at, "
                    "updated_at) VALUES (?,?,'stripe',?,?,?,?,?)",
                    {"pay_" + person, person, std::string("paid"), std::string(i % 20 == 4 ? "yes" : ""), at, at, now}))
                return false;
            if (i % 6 == 0 && !run("INSERT INTO automation_runs (id, automation_id, person_id, state, started_at, "
                                   "updated_at) VALUES (?,?,?,?,?,?)",
                                   {"run_" + person, std::string("auto_1"), person,
                                    std::string(i % 12 == 0 ? "running" : "done"), at, now}))
                return false;
        }
        return true;
    });
}

}  // namespace tavik::test
