#pragma once
// Splits a byte stream into text lines as the bytes arrive. A line ends at a
// line feed, a carriage return, or the pair of both; the ending is not part of
// the line. The last line needs no ending.
#include <functional>
#include <string>
#include <string_view>

namespace tavik {

class StreamLines {
public:
    // Receives each complete line; returning false stops the splitting.
    using LineHandler = std::function<bool(std::string_view line)>;

    // False once a handler asked to stop.
    bool feed(std::string_view bytes, const LineHandler& onLine);
    // Hands over what remains after the last line ending.
    bool finish(const LineHandler& onLine);

private:
    std::string pending_;
    bool afterCarriageReturn_ = false;
    bool stopped_ = false;
};

}  // namespace tavik
