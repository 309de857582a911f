// Keyring items through the freedesktop Secret Service (libsecret). An item is
// a secret with the attributes "service" and "account"; items written by other
// tools with the same two attributes (secret-tool) are found as well.
#include "core/platform/keychain.h"

#include <libsecret/secret.h>

#include <atomic>
#include <mutex>

namespace tavik {
namespace {

const SecretSchema* schema() {
    static const SecretSchema s = {"com.tavikapp.mac.GenericPassword",
                                   SECRET_SCHEMA_DONT_MATCH_NAME,
                                   {
                                       {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                   },
                                   0,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr};
    return &s;
}

struct Attributes {
    GHashTable* table;
    Attributes(const std::string& service, const std::string& account)
        : table(g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free)) {
        g_hash_table_insert(table, g_strdup("service"), g_strdup(service.c_str()));
        g_hash_table_insert(table, g_strdup("account"), g_strdup(account.c_str()));
    }
    ~Attributes() { g_hash_table_unref(table); }
};

struct ItemList {
    GList* items = nullptr;
    ~ItemList() { g_list_free_full(items, g_object_unref); }
    SecretItem* first() const { return items ? SECRET_ITEM(items->data) : nullptr; }
};

class LinuxKeychain final : public Keychain {
public:
    Found copy(const std::string& service, const std::string& account) override {
        std::lock_guard lock(mutex_);
        ItemList found;
        int status = search(service, account, true, found);
        if (status != kSuccess) return {status, {}};
        SecretValue* value = secret_item_get_secret(found.first());
        if (!value) return {kFailed, {}};
        gsize length = 0;
        const gchar* bytes = secret_value_get(value, &length);
        Found out{kSuccess, std::string(bytes ? bytes : "", length)};
        secret_value_unref(value);
        return out;
    }

    int update(const std::string& service, const std::string& account, const Changes& changes) override {
        std::lock_guard lock(mutex_);
        ItemList found;
        int status = search(service, account, false, found);
        if (status != kSuccess) return status;
        if (changes.service && *changes.service != service) {
            ItemList clash;
            int there = search(*changes.service, account, false, clash);
            if (there == kSuccess) return kDuplicateItem;
            if (there != kItemNotFound) return there;
        }
        for (GList* l = found.items; l; l = l->next) {
            SecretItem* item = SECRET_ITEM(l->data);
            GError* error = nullptr;
            if (changes.service) {
                Attributes attrs(*changes.service, account);
                if (!secret_item_set_attributes_sync(item, schema(), attrs.table, nullptr, &error)) return fail(error);
            }
            if (changes.label && !secret_item_set_label_sync(item, changes.label->c_str(), nullptr, &error)) {
                return fail(error);
            }
            if (changes.data) {
                SecretValue* value = secret_value_new(changes.data->data(), static_cast<gssize>(changes.data->size()),
                                                      "application/octet-stream");
                bool ok = secret_item_set_secret_sync(item, value, nullptr, &error);
                secret_value_unref(value);
                if (!ok) return fail(error);
            }
        }
        return kSuccess;
    }

    int add(const std::string& service, const std::string& account, const std::string& label,
            const std::string& data) override {
        std::lock_guard lock(mutex_);
        SecretService* svc = nullptr;
        if (int status = connect(&svc); status != kSuccess) return status;
        ItemList clash;
        int there = search(service, account, false, clash);
        if (there == kSuccess) return kDuplicateItem;
        if (there != kItemNotFound) return there;
        Attributes attrs(service, account);
        SecretValue* value =
            secret_value_new(data.data(), static_cast<gssize>(data.size()), "application/octet-stream");
        GError* error = nullptr;
        bool ok = secret_service_store_sync(svc, schema(), attrs.table, SECRET_COLLECTION_DEFAULT, label.c_str(), value,
                                            nullptr, &error);
        secret_value_unref(value);
        return ok ? kSuccess : fail(error);
    }

    int remove(const std::string& service, const std::string& account) override {
        std::lock_guard lock(mutex_);
        SecretService* svc = nullptr;
        if (int status = connect(&svc); status != kSuccess) return status;
        Attributes attrs(service, account);
        GError* error = nullptr;
        bool removed = secret_service_clear_sync(svc, schema(), attrs.table, nullptr, &error);
        if (error) return fail(error);
        return removed ? kSuccess : kItemNotFound;
    }

    std::optional<std::string> label(const std::string& service, const std::string& account) override {
        std::lock_guard lock(mutex_);
        ItemList found;
        if (search(service, account, false, found) != kSuccess) return std::nullopt;
        gchar* text = secret_item_get_label(found.first());
        std::string out = text ? text : "";
        g_free(text);
        return out;
    }

private:
    static int fail(GError* error) {
        // The error text may name the item; it is not logged.
        if (error) g_error_free(error);
        return kFailed;
    }

    int connect(SecretService** out) {
        GError* error = nullptr;
        SecretService* svc = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
        if (!svc) {
            if (error) g_error_free(error);
            return kNotAvailable;
        }
        if (service_) g_object_unref(service_);
        service_ = svc;
        *out = svc;
        return kSuccess;
    }

    int search(const std::string& service, const std::string& account, bool loadSecrets, ItemList& out) {
        SecretService* svc = nullptr;
        if (int status = connect(&svc); status != kSuccess) return status;
        Attributes attrs(service, account);
        int flags = SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK;
        if (loadSecrets) flags |= SECRET_SEARCH_LOAD_SECRETS;
        GError* error = nullptr;
        out.items = secret_service_search_sync(svc, schema(), attrs.table, static_cast<SecretSearchFlags>(flags),
                                               nullptr, &error);
        if (error) return fail(error);
        return out.items ? kSuccess : kItemNotFound;
    }

    std::mutex mutex_;
    SecretService* service_ = nullptr;
};

std::atomic<Keychain*> gOverride{nullptr};

}  // namespace

Keychain& Keychain::system() {
    static LinuxKeychain keychain;
    return keychain;
}

void Keychain::use(Keychain* keychain) { gOverride.store(keychain); }

Keychain& Keychain::current() {
    Keychain* k = gOverride.load();
    return k ? *k : system();
}

}  // namespace tavik
