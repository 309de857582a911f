#pragma once
// The user's keyring, seen as generic-password items identified by a service
// and an account. The status codes are the ones the secrets store reasons
// with: success, item not found, duplicate item; anything else is a failure
// (no keyring reachable, access refused, ...). Never stores anything outside
// the keyring.
#include <optional>
#include <string>

namespace tavik {

class Keychain {
public:
    static constexpr int kSuccess = 0;
    static constexpr int kItemNotFound = -25300;
    static constexpr int kDuplicateItem = -25299;
    static constexpr int kNotAvailable = -25291;  // no keyring service reachable
    static constexpr int kFailed = -25293;        // the keyring refused the operation

    struct Found {
        int status = kItemNotFound;
        std::string data;  // the item's value bytes when status is success
    };

    // Attributes to change on the matching item; absent ones stay as they are.
    struct Changes {
        std::optional<std::string> service;
        std::optional<std::string> label;
        std::optional<std::string> data;
    };

    virtual ~Keychain() = default;

    // The value of the one item under (service, account).
    virtual Found copy(const std::string& service, const std::string& account) = 0;
    // Changes the item under (service, account). Moving it to a service where
    // the same account already has an item gives duplicate item.
    virtual int update(const std::string& service, const std::string& account, const Changes& changes) = 0;
    // Adds a new item, not synchronised anywhere.
    virtual int add(const std::string& service, const std::string& account, const std::string& label,
                    const std::string& data) = 0;
    // Deletes the items under (service, account); item not found when there were none.
    virtual int remove(const std::string& service, const std::string& account) = 0;
    // The label of the item, for inspection (empty optional when not found).
    virtual std::optional<std::string> label(const std::string& service, const std::string& account) = 0;

    // The keyring of this desktop session (Secret Service).
    static Keychain& system();
    // Replaces the keyring the secrets store uses (nullptr restores the system one).
    static void use(Keychain* keychain);
    static Keychain& current();
};

}  // namespace tavik
