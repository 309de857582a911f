#include "core/platform/url_opener.h"

#include "core/platform/system_log.h"

#include <atomic>

namespace tavik {
namespace {

// Without a desktop to ask, nothing can be opened; say so rather than pretend.
class NoOpener final : public UrlOpener {
public:
    bool open(const std::string& url) override {
        systemLog("tavik.native: no desktop opener is installed; not opening an address");
        return false;
    }
};

NoOpener gNone;
std::atomic<UrlOpener*> gCurrent{&gNone};

}  // namespace

UrlOpener& UrlOpener::current() { return *gCurrent.load(); }

void UrlOpener::use(UrlOpener* opener) { gCurrent.store(opener ? opener : &gNone); }

}  // namespace tavik
