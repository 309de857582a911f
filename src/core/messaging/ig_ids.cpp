#include "core/messaging/ig_ids.h"

#include "core/util/stable_hash.h"

namespace tavik {

std::string IGIds::person(std::string_view igsid) { return "ig_" + stableHash36(igsid); }

std::string IGIds::thread(std::string_view igsid) { return "t_ig_" + stableHash36(igsid); }

std::string IGIds::message(std::string_view mid) { return "m_ig_" + std::string(lastCharacters(mid, 28)); }

std::string IGIds::tap(std::string_view mid) { return "m_pb_" + std::string(lastCharacters(mid, 24)); }

std::string IGIds::comment(std::string_view commentId) { return "e_cmt_" + std::string(lastCharacters(commentId, 28)); }

std::string_view IGIds::lastCharacters(std::string_view text, std::size_t count) {
    std::size_t at = text.size();
    std::size_t taken = 0;
    while (at > 0 && taken < count) {
        --at;
        // A continuation byte belongs to the character that starts before it.
        while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
        ++taken;
    }
    return text.substr(at);
}

}  // namespace tavik
