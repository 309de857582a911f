#include "core/net/stream_lines.h"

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
