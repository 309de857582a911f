#pragma once
// The confirmation a passkey ceremony asks of the person at the computer
// before a key is made or used: the user-presence test of the software
// passkey provider. The Qt layer shows it over the security sheet.
#include <string>

namespace tavik {

class PasskeyPrompt {
public:
    enum class Ceremony { create, sign };

    virtual ~PasskeyPrompt() = default;
    // Blocks the calling worker until the user confirms (true) or declines
    // (false); `cancel` ends the wait as a decline. Never on the main thread.
    virtual bool confirm(Ceremony ceremony, const std::string& rpId, const std::string& userName) = 0;
    // Ends a waiting `confirm`. Any thread.
    virtual void cancel() = 0;
};

}  // namespace tavik
