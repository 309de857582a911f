#pragma once
// What the inbox world's conversation header and lead panel ask of pieces
// built elsewhere: the assistant's pending prompt, the team channels' unread
// counts and read marks, the signed-in team identity and the preparation of
// a lead's secure chat. Those pieces install their calls at start-up; until
// then each call answers honestly: nothing is unread, no mention is counted,
// no read is recorded, a prompt cannot be handed over (`canAsk` is false, so
// the menu item is disabled) and a chat preparation finishes at once. Each
// missing call notes the gap in the health log once per process.
#include <cstdint>
#include <functional>
#include <string>

namespace tavik {

struct LeadPaneServices {
    // Puts a prompt into the assistant's input, unsent, on a later turn.
    std::function<void(const std::string& prompt)> pendingDraft;
    // Messages in `channel` by others after `member`'s last read.
    std::function<std::int64_t(const std::string& member, const std::string& channel)> unread;
    // Unread team messages mentioning `member`, over all the member's
    // channels; called off the main thread.
    std::function<std::int64_t(const std::string& member)> unreadMentionsEverywhere;
    // The signed-in identity of team work ("email|team").
    std::function<std::string()> teamWorkIdentity;
    // Records `member`'s read position at the channel's newest message.
    std::function<void(const std::string& channel, const std::string& member)> markRead;
    // Prepares the channel's secure chat; `done` runs on the main thread.
    std::function<void(const std::string& channel, std::function<void()> done)> prepareChat;

    static void install(LeadPaneServices services);
    static LeadPaneServices installed();
    static void resetForTesting();

    // The calls, each with its honest answer while nothing is installed.
    static bool canAsk();
    static bool ask(const std::string& prompt);  // false: nobody took it
    static std::int64_t unreadIn(const std::string& member, const std::string& channel);
    static std::int64_t mentionsFor(const std::string& member);
    static std::string identity();
    static void markChannelRead(const std::string& channel, const std::string& member);
    // `done` may be empty.
    static void prepare(const std::string& channel, std::function<void()> done);

    // "lead:" + the conversation key: the lead's team channel.
    static std::string leadChannel(const std::string& key) { return "lead:" + key; }
};

}  // namespace tavik
