#pragma once
// Opens an address with the desktop's default handler: a web page in the
// browser, a folder in the file manager. The program installs the desktop's
// opener at start-up; until then nothing opens and every call says so.
#include <string>

namespace tavik {

class UrlOpener {
public:
    virtual ~UrlOpener() = default;

    // True when the desktop accepted the address.
    virtual bool open(const std::string& url) = 0;

    // The opener in use (one that opens nothing until the program installs its own).
    static UrlOpener& current();
    // Replaces the opener (nullptr returns to the one that opens nothing).
    static void use(UrlOpener* opener);
};

}  // namespace tavik
