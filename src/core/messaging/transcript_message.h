#pragma once
// One message of a conversation as the pane shows it: what the message views
// (photo bubble, shared-post card) read of it.
#include <string>

namespace tavik {

struct TranscriptMessage {
    std::string text;        // the stored body; for shares the kind word ("Reel", "Post")
    bool outbound = false;   // sent from this workspace
    std::string mediaPath;   // the media file, relative to the workspace folder or absolute
    std::string mediaLink;   // the media's web address, possibly empty
    std::string mediaTitle;  // a shared post's caption
};

}  // namespace tavik
