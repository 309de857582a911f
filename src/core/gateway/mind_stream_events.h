#pragma once
// Reads the streamed answer of an AI job, one text line at a time: the lines
// are server-sent events, and each "data:" line holds one JSON event. An event
// with a "tavik" object carrying a "status" text is a status; any other event
// is a model chunk whose first candidate brings text parts and perhaps a
// finish reason. Comments, other fields, "[DONE]" and lines that are not JSON
// objects are passed over.
//
// The cites header of the answer, a percent-encoded JSON array of strings, is
// read here too.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavik {

class MindStreamEvents {
public:
    struct Handlers {
        std::function<void(const std::string&)> onStatus;
        std::function<void(const std::string&)> onDelta;
    };

    explicit MindStreamEvents(Handlers handlers);

    void line(std::string_view line);

    // Every piece of text so far, in order.
    const std::string& text() const { return text_; }
    // The last finish reason a chunk named; empty when none did.
    const std::string& finishReason() const { return finishReason_; }

    // The cites of the header; nothing when it is not an array of strings.
    static std::optional<std::vector<std::string>> cites(const std::string& header);

private:
    Handlers handlers_;
    std::string text_;
    std::string finishReason_;
};

}  // namespace tavik
