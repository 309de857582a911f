#pragma once
// The desktop's own opener: web addresses go to the default browser, folders
// to the file manager (QDesktopServices). The program installs one at start-up
// with `UrlOpener::use`.
#include "core/platform/url_opener.h"

namespace tavik {

class QtUrlOpener final : public UrlOpener {
public:
    // Any thread; the desktop is asked from the GUI thread.
    bool open(const std::string& url) override;
};

}  // namespace tavik
