#include "core/net/stream_lines.h"

#include "core/net/url_error.h"

namespace tavik {

bool StreamLines::feed(std::string_view bytes, const LineHandler& onLine) {
    if (stopped_) return false;
    for (char c : bytes) {
        if (afterCarriageReturn_) {
            afterCarriageReturn_ = false;
            if (c == '\n') continue;  // the second half of "\r\n"
        }
        if (c == '\n' || c == '\r') {
            afterCarriageReturn_ = c == '\r';
            std::string line;
            line.swap(pending_);
            if (!onLine(line)) {
                stopped_ = true;
                return false;
            }
            continue;
        }
        if (maxLineBytes_ != 0 && pending_.size() >= maxLineBytes_) {
            pending_.clear();
            stopped_ = true;
            throw UrlError(UrlErrorCode::dataLengthExceedsMaximum,
                           "a line longer than " + std::to_string(maxLineBytes_) + " bytes");
        }
        pending_ += c;
    }
    return true;
}

bool StreamLines::finish(const LineHandler& onLine) {
    if (stopped_) return false;
    if (pending_.empty()) return true;
    std::string line;
    line.swap(pending_);
    if (!onLine(line)) {
        stopped_ = true;
        return false;
    }
    return true;
}

}  // namespace tavik
