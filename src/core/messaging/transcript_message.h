#pragma once
// One message bubble of a conversation as the pane shows it. Only the
// transcript query makes these; the model, the rows, the voice pill and the
// receipts read them and never change them.
//
// The first five fields keep their place: the photo bubble and the shared-post
// card (and their tests) build messages from those alone.
#include <optional>
#include <string>

namespace tavik {

// A tracked link's card as a message carries it: enough for the row to draw
// the card and to know that the message has one.
struct LinkCardSpec {
    std::string linkId;
    std::string title;
    std::string subtitle;
    std::string destination;
    bool operator==(const LinkCardSpec&) const = default;
};

struct TranscriptMessage {
    // The bubble kind, from the stored row's kind.
    enum class Kind { text, voice, media, share, storyReply, button };

    std::string text;        // the body; for non-voice rows with an empty body the media path
    bool outbound = false;   // sent from this workspace
    std::string mediaPath;   // the media file, relative to the workspace folder or absolute
    std::string mediaLink;   // the media's web address, possibly empty
    std::string mediaTitle;  // a shared post's caption

    std::string id;  // the message row's id
    Kind kind = Kind::text;
    // Voice messages only: "m:ss"; absent for every other kind.
    std::optional<std::string> duration;
    std::string reaction;  // empty when none
    bool edited = false;
    std::string shape;     // stored media shape (a voice note's waveform)
    std::string linkSlug;  // the first tracked short link's slug in the body
    std::optional<LinkCardSpec> linkCard;
    std::string linkCardPath;  // stored card image of the tracked link
    std::string linkURL;       // the short link's address
    // The quoted text of a reply; absent when the column is NULL or empty.
    std::optional<std::string> replyContext;
    // Whether the quoted text was sent by this workspace, when that is known.
    std::optional<bool> quotedOutbound;
    std::string stamp;    // clock time of the message ("h:mm a")
    bool endsRun = true;  // last of a run: the inbound avatar sits beside it
    std::optional<double> deliveredAt;
    std::optional<double> readAt;
    // Delivery's state of an outbound row ("sent", "refused", ...) and the
    // reason shown to the user; absent while delivery has not answered.
    std::optional<std::string> sendState;
    std::optional<std::string> sendError;

    bool operator==(const TranscriptMessage&) const = default;

    // The caption above a reply's quote ("Replied to you", ...).
    std::string replyLabel() const;
    // The quoted text without its tapped-button lines.
    std::string replyWords() const;
};

}  // namespace tavik
