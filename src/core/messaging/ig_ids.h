#pragma once
// The local ids of Instagram records. They are derived from Instagram's own
// ids so that every machine of a workspace, and every replay of the same
// webhook events, arrives at the same rows.
#include <string>
#include <string_view>

namespace tavik {

struct IGIds {
    // "ig_" + base 36 of the stable hash of the Instagram-scoped user id.
    static std::string person(std::string_view igsid);
    // "t_ig_" + the same text.
    static std::string thread(std::string_view igsid);
    // "m_ig_" + the last 28 characters of the Instagram message id.
    static std::string message(std::string_view mid);
    // "m_pb_" + the last 24 characters of a button tap's message id.
    static std::string tap(std::string_view mid);
    // "e_cmt_" + the last 28 characters of a comment id.
    static std::string comment(std::string_view commentId);

    // The last `count` characters of the text (all of it when shorter),
    // never cutting a UTF-8 sequence in two.
    static std::string_view lastCharacters(std::string_view text, std::size_t count);
};

}  // namespace tavik
