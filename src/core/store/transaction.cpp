#include "core/store/transaction.h"

#include "core/store/tavik_db.h"

namespace tavik {

Transaction::Transaction(TavikDB& db) : db_(db) {
    if (db_.execKept("BEGIN IMMEDIATE")) state_ = State::open;
}

Transaction::~Transaction() {
    if (state_ != State::open) return;
    // Reached with an exception on its way up too: a fault callback that
    // throws must not end the program here.
    try {
        rollback();
    } catch (...) {}
}

bool Transaction::commit() {
    if (state_ != State::open) return false;
    state_ = State::done;
    if (db_.execKept("COMMIT")) return true;
    // A failed COMMIT leaves the transaction open (a deferred constraint
    // fails exactly so); undo it.
    db_.execKept("ROLLBACK", true);
    return false;
}

void Transaction::rollback() {
    if (state_ != State::open) return;
    state_ = State::done;
    db_.execKept("ROLLBACK");
}

}  // namespace tavik
