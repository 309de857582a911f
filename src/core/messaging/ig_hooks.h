#pragma once
// What the Instagram readers ask of subsystems built later: the inbox's live
// reload, stage moves and archiving, lead routing and stage repair, contact
// capture, the lead-attribution note, tracked-link stamping and the media
// downloads. Each hook is empty until its subsystem installs it at start-up;
// a reader that meets an empty hook skips that step and says so in the note
// it hands back, so nothing looks done that was not.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavik {

struct IGHooks {
    // A medium that a lead came from or commented on (an "ig_media" row).
    struct Media {
        std::string id;
        std::string kind;
        std::string caption;
        std::string permalink;
        std::optional<double> postedAt;
    };

    // Asks the live inbox model, on the main thread, for a full reload.
    std::function<void()> reloadLive;
    // Moves the person to the "spam" stage as an automation, with `reason`.
    std::function<bool(const std::string& person, const std::string& reason)> moveToSpam;
    // Archives the thread (owner only; the hook decides).
    std::function<void(const std::string& thread)> archive;
    // Asks the server how to route a new lead; runs off the caller's thread.
    std::function<void(const std::string& person, const std::string& igsid)> routeLead;
    // Gives a rebuilt person back the stage it had before.
    std::function<bool(const std::string& person)> adoptPriorStage;
    // Finds e-mail addresses and phone numbers in the text and records them.
    std::function<bool(const std::string& text, const std::string& person)> captureContacts;
    // Notes the medium a lead came from.
    std::function<void(const Media& media)> noteMedia;
    // Stamps the unstamped personal sends of these short-link slugs with the
    // message; answers how many.
    std::function<int(const std::vector<std::string>& slugs, const std::string& message)> markLinksSent;
    // Download a message's voice audio or cover picture and record its path.
    std::function<void(const std::string& url, const std::string& messageId)> fetchAudio;
    std::function<void(const std::string& url, const std::string& messageId)> fetchCover;

    // The hooks installed for the program (copied at each use).
    static IGHooks installed();
    static void install(IGHooks hooks);
};

// The names of the steps a reader skipped because their hook is empty, turned
// into the tail of its note.
class IGSkipped {
public:
    void add(const std::string& step);
    bool empty() const { return steps_.empty(); }
    // `note` with "; skipped until built: a, b" appended (or that alone).
    std::optional<std::string> onto(std::optional<std::string> note) const;

private:
    std::vector<std::string> steps_;
};

}  // namespace tavik
