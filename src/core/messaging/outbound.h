#pragma once
// The messages sent from this machine, as rows of the messages table. A send
// is first recorded locally (so it shows in the conversation at once), then
// delivered through the gateway, and the outcome is stamped on the row as its
// send state: NULL while delivery is unfinished, "sent" with Instagram's
// message id, or a failure state with a sentence for the person ("no_recipient",
// the states `IGSend` answers, "upload_failed" from the composer). Nothing here
// retries: a new attempt is a new row.
//
// Every call comes in two forms: one on a given store and clock (tests), one
// on the workspace store and the system clock (the program). `deliver` blocks
// on the network and the database queue: call it off the main thread. After
// every stamp and mark the live inbox is asked, on the main thread, to read
// its rows again.
#include "core/messaging/voice_note.h"

#include <optional>
#include <string>
#include <vector>

namespace tavik {

class Clock;
class TavikDB;

class Outbound {
public:
    Outbound() = delete;

    static constexpr const char* kNoRecipientState = "no_recipient";
    static constexpr const char* kNoRecipientWhy = "Tavik has no Instagram id for this person yet.";
    static constexpr const char* kRefusedState = "refused";
    // A row a crash or quit left without an outcome, once it is this old.
    static constexpr double kInterruptedAfterSeconds = 600;
    static constexpr const char* kInterruptedState = "unreachable";
    static constexpr const char* kInterruptedWhy =
        "Tavik closed before the gateway answered, so this message may not have been sent.";

    // The photo of a send: its local file and its public link ("" until the
    // upload has produced one).
    struct Photo {
        std::string path;
        std::string link;
    };

    // One recorded row handed to the gateway.
    struct Delivery {
        std::string rowId;
        std::string personId;
        std::string text;
        std::string audioUrl;  // "" when none
        std::string imageUrl;  // "" when none
        std::vector<std::string> buttons;
        std::string commentId;       // the comment being answered; "" when none
        bool userInitiated = false;  // the composer: true; the assistant's action cards: false
    };

    // Writes the outgoing row ("m_" + a lower-case UUID) and makes its thread
    // the newest and read, in one logged write; answers the id, or nothing
    // when the write was refused or failed (nothing is left behind then). A
    // message carries one attachment: a photo and a voice note together are
    // refused the same way.
    static std::optional<std::string> record(TavikDB& db, const Clock& clock, const std::string& text,
                                             const std::string& threadId, const std::string& personId,
                                             const std::optional<VoiceNote::Take>& voice,
                                             const std::optional<Photo>& photo, const std::string& automation);
    static std::optional<std::string> record(const std::string& text, const std::string& threadId,
                                             const std::string& personId, const std::optional<VoiceNote::Take>& voice,
                                             const std::optional<Photo>& photo, const std::string& automation);

    // Sends the recorded row and stamps the outcome on it; true when
    // Instagram took it. Never throws. A send while nobody is signed in
    // keeps `IGSend`'s state, "not_signed_in".
    static bool deliver(TavikDB& db, const Clock& clock, const Delivery& delivery);
    static bool deliver(const Delivery& delivery);

    // A failure state and its sentence on the row (the composer's
    // "upload_failed" among them). Reports nothing: a refused write leaves
    // the row as it was.
    static void mark(TavikDB& db, const Clock& clock, const std::string& rowId, const std::string& state,
                     const std::string& error);
    static void mark(const std::string& rowId, const std::string& state, const std::string& error);
    // `mark` with "refused" (a voice note that could not be hosted).
    static void markFailed(TavikDB& db, const Clock& clock, const std::string& rowId, const std::string& why);
    static void markFailed(const std::string& rowId, const std::string& why);

    // The uploaded photo's public link; false (and nothing written) for an
    // empty id or link.
    static bool stampMediaLink(TavikDB& db, const Clock& clock, const std::string& rowId, const std::string& url);
    static bool stampMediaLink(const std::string& rowId, const std::string& url);

    // When the thread's newest inbound message was sent; nothing when there is none.
    static std::optional<double> lastInboundAt(TavikDB& db, const std::string& threadId);
    static std::optional<double> lastInboundAt(const std::string& threadId);

    // Launch: this machine's sends that a crash or quit left without an
    // outcome (no state, no Instagram id, recorded more than ten minutes
    // before `now`) become "unreachable" with `kInterruptedWhy`, each in its
    // own logged write, so they never read as sent. Rows mirrored in from
    // another machine are that machine's to settle. Answers how many changed.
    static int settleInterrupted(TavikDB& db, double now);

private:
    static void stampSent(TavikDB& db, const Clock& clock, const std::string& rowId, const std::string& externalId);
};

}  // namespace tavik
