#pragma once
// The one player every voice message pill plays through, so at most one voice
// message sounds at a time and the chosen speed applies to all of them.
// Main thread only.
namespace tavik {

class AudioPlay;

class VoicePlayer {
public:
    VoicePlayer() = delete;

    // The process-wide player, built on Qt Multimedia on first use.
    static AudioPlay& shared();
    // Puts a test's player (over a fake output) in place of the shared one
    // until called again with nullptr; pills made meanwhile use it.
    static void installForTesting(AudioPlay* player);
};

}  // namespace tavik
