#pragma once
// Channel membership, the one write the roster needs of the team channels:
// adding a member id to a channel or taking it out, as a change-logged write
// on "channel_members" keyed "<channel>|<member>". Team messages are not kept
// in this build: `post` takes a message and keeps nothing of it.
#include <optional>
#include <string>
#include <vector>

namespace tavik {

class TavikDB;

class ChannelStore {
public:
    static constexpr const char* kGeneral = "general";

    explicit ChannelStore(TavikDB& db);

    // Joined: inserted ("insert"; an existing membership stays as it is);
    // otherwise removed ("delete"). Whether it was written.
    bool setMember(const std::string& memberId, const std::string& channelId, bool joined, double now);

    // A team message (text, author member id, mentioned member ids, the lead
    // it is about, channel, meeting, the message it answers). Writes and
    // announces nothing in this build and answers false.
    bool post(const std::string& text, const std::string& author, const std::vector<std::string>& mentions,
              const std::optional<std::string>& lead, const std::string& channel,
              const std::optional<std::string>& meeting, const std::optional<std::string>& replyTo);

private:
    TavikDB& db_;
};

}  // namespace tavik
