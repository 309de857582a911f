#pragma once
// Records the addresses it is asked to open and answers as told.
#include "core/platform/url_opener.h"

#include <mutex>
#include <string>
#include <vector>

namespace tavik {

class FakeUrlOpener final : public UrlOpener {
public:
    explicit FakeUrlOpener(bool accepts = true) : accepts_(accepts) {}

    bool open(const std::string& url) override {
        std::lock_guard lock(mutex_);
        opened_.push_back(url);
        return accepts_;
    }

    void setAccepts(bool accepts) {
        std::lock_guard lock(mutex_);
        accepts_ = accepts;
    }
    std::vector<std::string> opened() const {
        std::lock_guard lock(mutex_);
        return opened_;
    }

private:
    mutable std::mutex mutex_;
    bool accepts_;
    std::vector<std::string> opened_;
};

}  // namespace tavik
