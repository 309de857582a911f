#include "ui/messaging/voice_player.h"

#include "core/messaging/audio_play.h"
#include "ui/design/qt_delay_scheduler.h"
#include "ui/messaging/qt_audio_output.h"

namespace tavik {
namespace {

AudioPlay*& installedPlayer() {
    static AudioPlay* player = nullptr;
    return player;
}

}  // namespace

AudioPlay& VoicePlayer::shared() {
    if (AudioPlay* installed = installedPlayer()) return *installed;
    // Made once and kept for the life of the process: pills and the player's
    // own timers may still refer to it while the program shuts down.
    static QtAudioOutput* output = new QtAudioOutput;
    static QtDelayScheduler* timers = new QtDelayScheduler;
    static AudioPlay* player = new AudioPlay(*output, *timers);
    return *player;
}

void VoicePlayer::installForTesting(AudioPlay* player) { installedPlayer() = player; }

}  // namespace tavik
