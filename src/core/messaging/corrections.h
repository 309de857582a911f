#pragma once
// The user's judgements of the assistant: a correction names what was judged,
// what the assistant said, what the user put instead and the verdict; a sent
// draft keeps the assistant's draft beside the text that went out. Both are
// change-logged, so they travel with the workspace's other changes. Ids are
// deterministic over the fields and the whole seconds of the time, so a
// repeat within one second is absorbed.
#include <string>

namespace tavik {

class Clock;
class TavikDB;

class Corrections {
public:
    Corrections() = delete;

    enum class Subject { stage, tag, summary, quote, draft, reading };
    enum class Verdict { wrong, right };

    static const char* text(Subject subject);
    static const char* text(Verdict verdict);

    // False when both `said` and `corrected` are blank (nothing written) or
    // the write was refused or failed; true for a commit, also when the row
    // already existed.
    static bool record(TavikDB& db, Subject subject, const std::string& person, const std::string& said,
                       const std::string& corrected, const std::string& why, const std::string& refId, Verdict verdict,
                       const std::string& by, const Clock& clock);
};

class DraftCorrections {
public:
    DraftCorrections() = delete;

    // A sent reply that began as an assistant draft: an edited one is also a
    // correction of the draft, by the current member.
    static void record(TavikDB& db, const std::string& person, const std::string& thread, const std::string& draft,
                       const std::string& sent, const Clock& clock);
};

}  // namespace tavik
