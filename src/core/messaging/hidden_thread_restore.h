#pragma once
// Puts a conversation that was kept out of the inbox as junk back in: clears
// its spam or automation mark (or both), notes that a person cleared it,
// takes it out of the archive once no mark is left and stamps the change
// time, in one change-logged write. Only the workspace owner may; private
// conversations are never touched.
//
// Synchronous: the write runs on the database queue while the caller waits,
// so never call it from that queue.
#include <string>

namespace tavik {

class Clock;
class TavikDB;

class HiddenThreadRestore {
public:
    HiddenThreadRestore() = delete;

    // Which mark to clear; the hidden-conversations list clears both.
    enum class Reason { spam, automation, both };

    // True when one conversation was restored. False for any role but the
    // owner, an empty id, a refused or failing write, and a row the statement
    // does not match (private, unknown, or without the mark): then nothing is
    // written, logged or announced.
    static bool restore(const std::string& thread, Reason reason);
    static bool restore(TavikDB& db, const Clock& clock, const std::string& role, const std::string& thread,
                        Reason reason);
};

}  // namespace tavik
