#pragma once
// Channel membership, the one write the roster needs of the team channels:
// adding a member id to a channel or taking it out, as a change-logged write
// on "channel_members" keyed "<channel>|<member>".
#include <string>

namespace tavik {

class TavikDB;

class ChannelStore {
public:
    static constexpr const char* kGeneral = "general";

    explicit ChannelStore(TavikDB& db);

    // Joined: inserted ("insert"; an existing membership stays as it is);
    // otherwise removed ("delete"). Whether it was written.
    bool setMember(const std::string& memberId, const std::string& channelId, bool joined, double now);

private:
    TavikDB& db_;
};

}  // namespace tavik
