#pragma once
// An in-memory keyring for tests that must not touch the desktop's one. Can be
// told to refuse every operation, like a keyring that is locked or gone.
#include "core/platform/keychain.h"

#include <map>
#include <mutex>
#include <utility>

namespace tavik {

class FakeKeychain final : public Keychain {
public:
    struct Item {
        std::string label;
        std::string data;
    };

    void refuseAll(bool refuse) {
        std::lock_guard lock(mutex_);
        refuse_ = refuse;
    }

    Found copy(const std::string& service, const std::string& account) override {
        std::lock_guard lock(mutex_);
        if (refuse_) return {kNotAvailable, {}};
        auto it = items_.find({service, account});
        if (it == items_.end()) return {kItemNotFound, {}};
        return {kSuccess, it->second.data};
    }

    int update(const std::string& service, const std::string& account, const Changes& changes) override {
        std::lock_guard lock(mutex_);
        if (refuse_) return kNotAvailable;
        auto it = items_.find({service, account});
        if (it == items_.end()) return kItemNotFound;
        Item item = it->second;
        if (changes.label) item.label = *changes.label;
        if (changes.data) item.data = *changes.data;
        if (changes.service && *changes.service != service) {
            if (items_.count({*changes.service, account})) return kDuplicateItem;
            items_.erase(it);
            items_[{*changes.service, account}] = item;
        } else {
            it->second = item;
        }
        return kSuccess;
    }

    int add(const std::string& service, const std::string& account, const std::string& label,
            const std::string& data) override {
        std::lock_guard lock(mutex_);
        if (refuse_) return kNotAvailable;
        if (items_.count({service, account})) return kDuplicateItem;
        items_[{service, account}] = {label, data};
        return kSuccess;
    }

    int remove(const std::string& service, const std::string& account) override {
        std::lock_guard lock(mutex_);
        if (refuse_) return kNotAvailable;
        return items_.erase({service, account}) ? kSuccess : kItemNotFound;
    }

    std::optional<std::string> label(const std::string& service, const std::string& account) override {
        std::lock_guard lock(mutex_);
        auto it = items_.find({service, account});
        if (it == items_.end()) return std::nullopt;
        return it->second.label;
    }

private:
    std::mutex mutex_;
    bool refuse_ = false;
    std::map<std::pair<std::string, std::string>, Item> items_;
};

}  // namespace tavik
