#include "core/messaging/voice_pill_rules.h"

#include "core/messaging/avatar_file.h"
#include "core/messaging/ig_share.h"
#include "core/messaging/voice_message_content.h"
#include "core/messaging/voice_note.h"
#include "core/util/ascii.h"

#include <algorithm>

namespace tavik {

double VoicePillRules::width(int maxBars) { return std::max(0, maxBars) * kBarStep + kChrome; }

std::string VoicePillRules::resolvedPath(const std::string& path, const std::string& messageId) {
    if (!path.empty()) return path;
    if (messageId.empty()) return {};
    // The same name the fetch writes, so a fetched file is found; an id that
    // makes no store name (too long) names nothing.
    const std::string name = IGShare::voiceFileName(messageId);
    return name.empty() ? std::string() : std::string(AvatarFile::kInstagramFolder) + "/" + name;
}

std::string VoicePillRules::localFile(const std::string& resolvedPath) {
    if (resolvedPath.empty()) return {};
    const auto file = AvatarFile::resolve(resolvedPath, AvatarFile::kInstagramFolder);
    return file ? file->string() : std::string();
}

std::vector<double> VoicePillRules::heights(const std::string& shape, const std::string& seed, int maxBars) {
    const auto levels = VoiceNote::Take::unpack(shape);
    if (!levels.empty()) return VoiceNote::resample(levels, maxBars);
    return VoiceMessageContent::heights(seed, maxBars);
}

std::string VoicePillRules::shownTranscript(const std::string& transcript) {
    const auto first = transcript.find_first_not_of(" \t\r\n\v\f");
    if (first == std::string::npos) return {};
    const auto last = transcript.find_last_not_of(" \t\r\n\v\f");
    std::string shown = transcript.substr(first, last - first + 1);
    const std::string lower = asciiLower(shown);
    if (lower == "voice message" || lower == "audio message") return {};
    return shown;
}

bool VoicePillRules::sounding(const std::string& localFile, const Playback& player) {
    return !localFile.empty() && localFile == player.playing;
}

bool VoicePillRules::lit(std::size_t index, std::size_t count, const std::string& localFile, const Playback& player) {
    if (localFile.empty() || localFile != player.loaded) return false;
    return static_cast<double>(index) / static_cast<double>(std::max<std::size_t>(count, 1)) < player.progress;
}

std::string VoicePillRules::shownDuration(const std::string& duration, const std::string& localFile,
                                          const Playback& player) {
    if (duration == "0:00" && !localFile.empty() && localFile == player.loaded) return VoiceNote::mmss(player.duration);
    return duration;
}

bool VoicePillRules::canPress(bool fetching, const std::string& localFile, const std::string& link) {
    return !fetching && (!localFile.empty() || !link.empty());
}

std::string VoicePillRules::playLabel(bool sounding, const std::string& duration) {
    return sounding ? "Pause voice message" : "Play voice message, " + duration;
}

}  // namespace tavik
