#pragma once
// The edited mark of a message. The new text is not applied: the message
// keeps the words it arrived with.
#include <string>

namespace tavik {

class Clock;
class TavikDB;

class IGEdits {
public:
    IGEdits(TavikDB& db, const Clock& clock) : db_(db), clock_(clock) {}
    // 1 when the message with this Instagram id was marked, else 0.
    int mark(const std::string& externalId);

private:
    TavikDB& db_;
    const Clock& clock_;
};

}  // namespace tavik
