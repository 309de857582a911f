#pragma once
// The remarks the Instagram readers hand back that the event drain acts on.
//
// A reader whose own rows could not be written (the store refused the write,
// or the statement failed) must not have its event marked applied: the event
// is the only copy of the message. Such a remark starts with
// `kKeepPendingPrefix`; the drain leaves the event pending (it may store the
// remark as the event's note) and the next drain runs the reader again.
#include <optional>
#include <string>
#include <string_view>

namespace tavik {

struct IGReaderNotes {
    static constexpr std::string_view kKeepPendingPrefix = "not stored, kept for the next drain: ";
    static constexpr std::string_view kAlreadyRecorded = "already recorded";
    // Appended (after "; ") when a step of a later subsystem was skipped.
    static constexpr std::string_view kSkippedPrefix = "skipped until built: ";

    static bool keepsPending(const std::optional<std::string>& note) {
        return note && std::string_view(*note).substr(0, kKeepPendingPrefix.size()) == kKeepPendingPrefix;
    }
    static std::string keepPending(std::string_view why) { return std::string(kKeepPendingPrefix) + std::string(why); }
};

}  // namespace tavik
