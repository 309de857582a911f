#pragma once
// A deterministic workspace for the inbox row readers: people, threads and
// messages of every kind and send state, tags (hidden ones, one whose label
// holds a separator character), follow-up states and controls, triage
// records, calls, payments, automation runs, excluded accounts and a roster.
// The same seed and shape always write the same rows, so tests read it small
// and the benchmark at full size.
#include <cstdint>
#include <string>
#include <vector>

namespace tavik {
class TavikDB;
}

namespace tavik::test {

// A stored triage verdict, the body of an "inbox_state" summary. The
// defaults are the fixture's own; tests set what they vary.
struct TriageBody {
    std::string source = "act_1";
    double lastAt = 0;
    std::string stage = "new_lead";
    double reminder = 0;
    bool assessmentPending = false;
    bool attention = true;
    bool sales = false;
    bool automation = false;
    std::string action = "reply";
    std::string reason = "They asked about the price.";
    std::string intent = "buy";
    std::vector<std::string> evidence = {"how much is it?"};
    std::string fit = "unknown";
    std::int64_t rank = 0;
    double waitingSince = 0;
    double expiresAt = 0;

    // The JSON text as the summaries table holds it.
    std::string text() const;
};

struct InboxFixture {
    int conversations = 100;
    int messagesPerThread = 10;
    double now = 1'800'000'000.0;
    std::uint32_t seed = 7;

    // Writes everything in one local transaction (no change rows); false
    // when a statement failed (nothing is then written).
    bool write(TavikDB& db) const;
};

}  // namespace tavik::test
