#pragma once
// What a click on message media may open. A message's link and media path
// come from outside (webhooks, other machines), so only web pages
// (http and https) and files inside this workspace's media folders are ever
// handed to the desktop; a file: link, a custom scheme or a path leading
// elsewhere opens nothing.
#include <string>

namespace tavik {

class MediaLink {
public:
    // An http or https address with a host and no blanks or control characters.
    static bool isWebAddress(const std::string& link);
    // Opens a web address with the program's opener; false for anything else.
    static bool openWeb(const std::string& link);
    // Opens the media file when `mediaPath` resolves to a file in the media
    // folders (looked for in "ig-media"), else the web address; false when
    // neither may be opened.
    static bool openMedia(const std::string& mediaPath, const std::string& link);
    // "file://" and the path, percent-encoded.
    static std::string fileUrl(const std::string& absolutePath);
};

}  // namespace tavik
