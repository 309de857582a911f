#pragma once
// One write transaction of the workspace database as a scope, on its queue:
// BEGIN IMMEDIATE when made; ROLLBACK when the scope ends without a commit
// that went through (the body said no, threw, or COMMIT itself failed, as a
// deferred foreign key does). So no path leaves the connection inside a
// transaction, where every later BEGIN would fail. The three commands are
// kept prepared on the connection, as the writes come one after another.
#include <string>

namespace tavik {

class TavikDB;

class Transaction {
public:
    explicit Transaction(TavikDB& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // False when BEGIN failed (the file is busy): run nothing then, since the
    // body would run in autocommit, where a half-done body sticks.
    bool begun() const { return state_ == State::open; }
    // True when committed; a COMMIT that fails rolls everything back.
    bool commit();
    void rollback();

private:
    enum class State { failed, open, done };
    TavikDB& db_;
    State state_ = State::failed;
};

}  // namespace tavik
