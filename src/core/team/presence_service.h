#pragma once
// The presence heartbeat the inbox starts. The team desk that writes the
// heartbeat into the presence table is not built yet: `start` does nothing,
// so nothing claims to share presence.
namespace tavik {

class PresenceService {
public:
    static PresenceService& shared();
    // The first call starts the heartbeat; further calls do nothing.
    void start();
};

}  // namespace tavik
