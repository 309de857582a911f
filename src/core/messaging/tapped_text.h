#pragma once
// Messages with buttons or quick replies are stored as plain text in which
// each button is a line "[button: <title>]" and each quick reply a line
// "[reply: <title>]". This reads such a text back into its ordinary words,
// its buttons and its quick replies.
#include <string>
#include <vector>

namespace tavik {

struct TappedText {
    std::string body;
    std::vector<std::string> buttons;
    std::vector<std::string> replies;

    // A marker must fill its whole line (spaces and tabs around it aside)
    // and is case-sensitive; any other line is ordinary text.
    static TappedText parse(const std::string& text);
    // Whether the text holds a button or reply marker anywhere.
    static bool carriesTaps(const std::string& text);
};

}  // namespace tavik
