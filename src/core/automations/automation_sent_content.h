#pragma once
// A readable copy of a message an automation sent, from the content the
// engine reports with the step (the form it used for Instagram: text, a media
// address, buttons, quick replies or a gallery): what kind of message it
// was, its media address and one line per visible part, so the conversation
// shows it like any other message.
//
// Nothing fails: a member of the wrong JSON type counts as absent, and an
// empty or foreign object gives a text message with no lines.
#include <nlohmann/json_fwd.hpp>

#include <string>

namespace tavik {

struct AutomationSentContent {
    // "voice", "video", "image" or "text".
    std::string kind = "text";
    // The address of the audio, video or picture; "" for text.
    std::string media;
    // The lines joined with line feeds: text, title, subtitle, then
    // "[button: …]" and "[reply: …]", then each gallery element's title,
    // subtitle and buttons. Lines empty after trimming are left out.
    std::string text;

    explicit AutomationSentContent(const nlohmann::json& meta);
};

}  // namespace tavik
