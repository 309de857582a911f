#pragma once
// The state of the composer at the foot of one open Instagram conversation,
// and every way a message leaves it: text with tracked links, a photo, a voice
// note. Main thread only.
//
// Each send first records the outgoing row synchronously (so the pane shows it
// at once, with no send state), then raises its analytics, stamps the tracked
// links, keeps an edited assistant draft as a correction and empties the
// composer, and only then hands the row to a delivery task off the main
// thread. Tasks keep running when the conversation changes; the only state a
// task touches afterwards is `sendingPhoto`, cleared on the main thread on
// every path of the photo task.
//
// A shown conversation can change under the same model (`show`): the draft and
// the attached links go, the voice note and its messages stay.
#include "core/messaging/voice_note.h"
#include "core/util/main_thread.h"
#include "core/util/observed.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavik {

class Clock;
class ComposerSchedule;
class DelayScheduler;
class FilePicker;
class IGTyping;
class ScheduleCalendar;
class TavikDB;

// A tracked link as the composer shows and sends it.
struct ComposerLink {
    std::string id;
    std::string label;
    std::string targetUrl;
    std::string placement;
    std::string destination;  // the address the link leads to, as shown to the user
    bool operator==(const ComposerLink&) const = default;
};

class ComposerModel {
public:
    static constexpr const char* kTooShort = "Too short to send.";
    static constexpr const char* kNotSaved = "That note could not be saved.";
    // The slot animation of the voice strip: this long at normal speed.
    static constexpr double kSlotMoveSeconds = 0.34;

    // One tracked link attached to the next message.
    struct Attached {
        ComposerLink link;
        std::string url;  // the personal short link that goes into the message; "" when none was minted
        std::string id;   // this attachment's own id (a new UUID per attach)
        double motionScale = 1;
        bool operator==(const Attached&) const = default;
    };

    struct Env {
        TavikDB* db = nullptr;             // null: the workspace store
        const Clock* clock = nullptr;      // null: the system clock
        DelayScheduler* delays = nullptr;  // required: the recorder's tick and the reset of the slow motion
        FilePicker* picker = nullptr;      // null: a photo cannot be chosen
        // Where kept photo copies go (under "ig-media"); empty: the workspace's data folder.
        std::filesystem::path photoFolder;
        // Queues a kept copy ("ig-media/<name>") for the picture store; null: the picture sync.
        std::function<void(const std::string&)> queuePicture;
        IGTyping* typing = nullptr;  // null: IGTyping::shared()
        VoiceNote::Options voice;    // the recorder's options
        // Runs a delivery task off the main thread; null: a detached worker thread.
        std::function<void(std::function<void()>)> runTask;
        // The scheduler's calendar (locale and zone); null: the system's.
        std::shared_ptr<const ScheduleCalendar> calendar;
    };

    ComposerModel(std::string personId, std::string threadId, std::optional<double> windowExpiresAt, Env env);
    ~ComposerModel();
    ComposerModel(const ComposerModel&) = delete;
    ComposerModel& operator=(const ComposerModel&) = delete;

    const std::string& personId() const { return personId_; }
    const std::string& threadId() const { return threadId_; }
    std::optional<double> windowExpiresAt() const { return windowExpiresAt_; }

    const Observed<std::string>& draft() const { return draft_; }
    // The assistant draft taken into the composer; nothing while the draft is the user's own.
    const Observed<std::optional<std::string>>& usedDraft() const { return usedDraft_; }
    const Observed<std::vector<Attached>>& attached() const { return attached_; }
    const Observed<bool>& sendingPhoto() const { return sendingPhoto_; }
    // A finished recording held for review.
    const Observed<std::optional<VoiceNote::Take>>& take() const { return take_; }
    const Observed<std::string>& micFault() const { return micFault_; }
    const Observed<double>& slowMo() const { return slowMo_; }
    const Observed<bool>& slashOpen() const { return slashOpen_; }
    const Observed<std::optional<int>>& windowOverride() const { return windowOverride_; }
    // The tracked-link picker was asked for.
    const Observed<bool>& picking() const { return picking_; }

    // The scheduling state: the scheduler card and the scheduled list.
    ComposerSchedule& schedule() { return *schedule_; }
    const ComposerSchedule& schedule() const { return *schedule_; }

    // A new draft: opens the commands menu for exactly "/", closes it for
    // anything else, and tells the other side whether the user is typing.
    void setDraft(const std::string& text);
    void setUsedDraft(std::optional<std::string> draft);
    void setSlowMo(double factor);
    void setWindowOverride(std::optional<int> hours);
    void setPicking(bool picking);
    void closeSlash();

    // Another conversation in the same place: the draft and the attached
    // links are emptied and the old thread is left for typing; the voice note,
    // `usedDraft`, `micFault` and `slowMo` stay.
    void show(std::string personId, std::string threadId, std::optional<double> windowExpiresAt);
    // The composer went off screen: the thread is left for typing.
    void disappeared();

    // The lead's messages stay private: no assistant help in the composer.
    bool isPrivate() const;

    bool canSend() const;
    void send();
    void sendPhoto();
    void sendVoice();

    // The reply window's length in hours (at least 1) and its end.
    int windowHours() const;
    double windowEdge() const;

    // Attaches a link (its motion scale follows the slow motion, which then
    // goes back to normal) and removes attachments by their id.
    void arrive(Attached attached);
    void remove(const std::string& attachedId);

    VoiceNote& mic() { return *mic_; }
    const VoiceNote& mic() const { return *mic_; }
    bool recordingOrHolding() const;
    double slotMoveSeconds() const;
    void openMic();
    // Stops a recording into a held take, or sends the held take.
    void voiceKey();
    // Stops the recorder: its take is held, or, when it kept none, the held
    // take goes and the composer says the note was too short.
    void stopMic();
    // Records the held take as an outgoing voice message of this
    // conversation without handing it to delivery, then lets it go.
    void keepTake();
    // Throws the recording or the held take away, files included.
    void cancelMic();
    void closeMic();
    // Slow motion back to normal on the next turn.
    void disarm();

    // Waits until the delivery tasks started so far have finished and their
    // main-thread follow-ups ran (tests, with no main-thread poster installed).
    void settle();

private:
    friend class ComposerSchedule;
    friend class ComposerHooks;
    struct Tasks;

    TavikDB& db() const { return *db_; }
    const Clock& clock() const { return *clock_; }
    IGTyping& typing() const;
    void start(std::function<void()> task);
    void adoptFinished();

    std::string personId_;
    std::string threadId_;
    std::optional<double> windowExpiresAt_;
    Env env_;
    TavikDB* db_;
    const Clock* clock_;

    Observed<std::string> draft_;
    Observed<std::optional<std::string>> usedDraft_;
    Observed<std::vector<Attached>> attached_;
    Observed<bool> sendingPhoto_{false};
    Observed<std::optional<VoiceNote::Take>> take_;
    Observed<std::string> micFault_;
    Observed<double> slowMo_{1.0};
    Observed<bool> slashOpen_{false};
    Observed<std::optional<int>> windowOverride_;
    Observed<bool> picking_{false};

    std::unique_ptr<VoiceNote> mic_;
    // The recorder's finished take as last seen, so one the limit ended is taken over once.
    std::optional<VoiceNote::Take> seenFinished_;
    bool stopping_ = false;
    std::vector<Subscription> micWatch_;
    std::shared_ptr<Tasks> tasks_;
    PostGuard alive_;
    // Last, so it goes first: its follow-ups read the model.
    std::unique_ptr<ComposerSchedule> schedule_;
};

}  // namespace tavik
