#pragma once
// Turns stored Instagram "messages" events into people, threads and
// messages: inbound direct messages, echoes of the business's own messages,
// and unsend notices. Also finds or creates the person behind an igsid, reads
// a message's attachment and reply context, and looks up a new person's
// public profile and picture.
//
// Every event may be applied more than once (repair passes, two drains at
// once) and a repeat changes nothing: a message row is inserted once, and
// only the run that inserted it bumps its thread and person, in the same
// transaction. A message that could not be written answers a note that keeps
// its event pending (`IGReaderNotes`).
//
// `apply` runs on the caller's thread, each statement on the database queue;
// nothing in it waits on the network. Profile lookups it starts run one after
// another on a queue of their own.
#include "core/messaging/ig_hooks.h"

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tavik {

class Clock;
class SerialQueue;
class TavikDB;

class IGInbound {
public:
    struct Result {
        bool applied = false;
        std::optional<std::string> note;
    };
    // One attachment (or story reply) of a message; every text may be empty.
    struct Attachment {
        std::string kind;
        std::string label;
        std::string mediaId;
        std::string link;
        std::string title;
        std::string fetch;
    };
    struct PersonFound {
        std::optional<std::string> person;
        // Created now, without a handle: its profile is worth looking up.
        bool createdWithoutHandle = false;
    };
    struct AvatarRefresh {
        int checked = 0;
        int fetched = 0;
    };
    using HookSource = std::function<IGHooks()>;

    IGInbound(TavikDB& db, const Clock& clock, HookSource hooks = &IGHooks::installed);
    // Waits for the profile lookups already started.
    ~IGInbound();
    IGInbound(const IGInbound&) = delete;
    IGInbound& operator=(const IGInbound&) = delete;

    Result apply(const std::string& senderId, bool outbound, const nlohmann::json& payload,
                 const std::optional<std::string>& spam);

    // People (an igsid and its person).
    PersonFound personFor(const std::string& igsid, const std::string& handle, const std::string& origin,
                          const std::string& detail, const std::string& media);
    // Gives a person a handle when it has none and a placeholder name.
    void adoptHandle(const std::string& person, const std::string& handle);

    // Attachments and reply context.
    static std::optional<Attachment> attachment(const nlohmann::json& message);
    std::optional<std::string> replyContext(const nlohmann::json& message);

    // Profile lookup and avatars. These block on the network: never on the
    // main thread.
    void nameIfMissing(const std::string& person, const std::string& igsid, const std::string& handle);
    void saveAvatar(const std::string& url, const std::string& person);
    AvatarRefresh refreshAvatars(int limit, bool force);
    void nameByHand(const std::string& person, const std::string& handle);
    // The escaped "/ig/profile" address for an igsid and optional handle.
    static std::string profileAddress(const std::string& base, const std::string& igsid, const std::string& handle);

    // Waits until the profile lookups started so far have ended.
    void settle();
    // The workspace folder avatars are kept in (the program's own by default).
    void setWorkspace(std::filesystem::path folder) { workspace_ = std::move(folder); }

private:
    struct Recorded {
        bool committed = false;
        bool inserted = false;
    };
    struct Draft {
        std::string mid;
        std::string thread;
        std::string person;
        std::string kind;
        std::optional<std::string> body;
        std::optional<std::string> replyTo;
        std::optional<std::string> link;
        std::optional<std::string> title;
        double at = 0;
        bool outbound = false;
    };

    Result echo(const nlohmann::json& message, const nlohmann::json& payload);
    // The message row and, only when it was inserted now, the bumps of its
    // thread and person, in one change-logged write.
    Recorded record(const Draft& draft);
    bool already(const std::string& mid);
    long long messageCount(const std::string& thread);
    bool isPrivate(const std::string& person);
    void stampTrackedLinks(const std::string& text, const std::string& person, const std::string& message,
                           const IGHooks& hooks, IGSkipped& skipped);
    void startMediaFetch(const Attachment& a, const std::string& messageId, const IGHooks& hooks, IGSkipped& skipped);
    void reloadLive(const IGHooks& hooks, IGSkipped& skipped);
    double messageTime(const nlohmann::json& payload) const;
    bool createPerson(const std::string& id, const std::string& igsid, const std::string& handle, bool useHandle,
                      const std::string& origin, const std::string& detail, const std::string& media);

    std::filesystem::path workspace() const;

    TavikDB& db_;
    const Clock& clock_;
    HookSource hooks_;
    std::optional<std::filesystem::path> workspace_;
    std::unique_ptr<SerialQueue> lookups_;
};

}  // namespace tavik
