#pragma once
// A deterministic workspace for the inbox row readers: people, threads and
// messages of every kind and send state, tags (hidden ones, one whose label
// holds a separator character), follow-up states and controls, triage
// records, calls, payments, automation runs, excluded accounts and a roster.
// The same seed and shape always write the same rows, so tests read it small
// and the benchmark at full size.
#include <cstdint>

namespace tavik {
class TavikDB;
}

namespace tavik::test {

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
