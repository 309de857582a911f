#include "core/messaging/thread_art.h"

namespace tavik {

std::vector<ThreadArt::Want> ThreadArt::wants(const std::vector<TranscriptItem>& items) {
    std::vector<Want> out;
    for (const auto& item : items) {
        const TranscriptMessage* m = item.message();
        if (!m) continue;
        if (!m->linkCardPath.empty()) out.push_back({m->linkCardPath, kCardWidth, kCardHeight});
        if (m->mediaPath.empty()) continue;
        switch (m->kind) {
            case TranscriptMessage::Kind::storyReply:
                out.push_back({m->mediaPath, kStoryWidth, kStoryHeight});
                break;
            case TranscriptMessage::Kind::share:
                out.push_back({m->mediaPath, kShareWidth, kShareHeight});
                break;
            case TranscriptMessage::Kind::media:
                out.push_back({m->mediaPath, kMediaWidth, kMediaHeight});
                break;
            default:
                break;
        }
    }
    return out;
}

}  // namespace tavik
