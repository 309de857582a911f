#pragma once
// Where the lead operations read and write: the workspace store and the
// clock they stamp their writes with. The program uses the shared store and
// the system clock; tests hand in a store of their own and a manual clock.
namespace tavik {

class Clock;
class TavikDB;

struct LeadEnv {
    TavikDB& db;
    const Clock& clock;

    // The workspace store and the system clock.
    static LeadEnv app();
};

}  // namespace tavik
