#pragma once
// Splits a byte stream into text lines as the bytes arrive. A line ends at a
// line feed, a carriage return, or the pair of both; the ending is not part of
// the line. The last line needs no ending.
//
// It never holds more than its cap: a line that would grow past it fails the
// feed with the HTTP layer's too-large error (`UrlError`,
// dataLengthExceedsMaximum), as an answer past its cap does.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace tavik {

class StreamLines {
public:
    // Receives each complete line; returning false stops the splitting.
    using LineHandler = std::function<bool(std::string_view line)>;

    // `maxLineBytes` zero: no cap.
    explicit StreamLines(std::size_t maxLineBytes = 0) : maxLineBytes_(maxLineBytes) {}

    // False once a handler asked to stop.
    bool feed(std::string_view bytes, const LineHandler& onLine);
    // Hands over what remains after the last line ending.
    bool finish(const LineHandler& onLine);

private:
    std::size_t maxLineBytes_;
    std::string pending_;
    bool afterCarriageReturn_ = false;
    bool stopped_ = false;
};

}  // namespace tavik
