#include "core/messaging/picture_uploads.h"
#include "core/util/base64.h"

#include "core/gateway/tavik_sync.h"
#include "core/messaging/picture_sync.h"
#include "core/store/data_store.h"
#include "core/team/actor.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <exception>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

namespace tavik {
namespace fs = std::filesystem;

PictureUploads::PictureUploads() : PictureUploads(Setup{}) {}

PictureUploads::PictureUploads(Setup setup)
    : call_(setup.call ? std::move(setup.call)
                       : [](const std::string& path,
                            const nlohmann::json& body) { return TavikSync::callGateway(path, body, false); }),
      workspace_(setup.workspace ? std::move(setup.workspace) : [] { return DataStore::nativeDir(); }),
      identity_(setup.identity ? std::move(setup.identity) : [] { return Actor::accessIdentity(); }),
      pause_(setup.pause ? std::move(setup.pause) : [this](double seconds) { waitFor(seconds); }) {}

PictureUploads::~PictureUploads() {
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    backfillQueue_.stop();
    submitQueue_.stop();
    drainQueue_.stop();
    // Whatever still waits is lost with the process; its waiters hear false.
    for (auto& entry : pending_) entry->promise.set_value(false);
}

void PictureUploads::waitFor(double seconds) {
    std::unique_lock guard(lock_);
    wake_.wait_for(guard, std::chrono::duration<double>(seconds), [this] { return stopping_; });
}

std::shared_future<bool> PictureUploads::submit(const std::string& storePath, const std::string& identity) {
    std::lock_guard guard(lock_);
    for (const auto& entry : pending_) {
        if (entry->path == storePath && entry->identity == identity) return entry->outcome;
    }
    auto entry = std::make_shared<Pending>();
    entry->path = storePath;
    entry->identity = identity;
    entry->outcome = entry->promise.get_future().share();
    pending_.push_back(entry);
    if (stopping_) {
        pending_.pop_back();
        entry->promise.set_value(false);
        return entry->outcome;
    }
    if (!running_) {
        running_ = true;
        drainQueue_.async([this] { drain(); });
    }
    return entry->outcome;
}

void PictureUploads::submitSoon(const std::string& storePath) {
    submitQueue_.async([this, storePath] { submit(storePath, identity_()); });
}

void PictureUploads::drain() {
    for (;;) {
        std::shared_ptr<Pending> entry;
        {
            std::lock_guard guard(lock_);
            if (pending_.empty() || stopping_) {
                running_ = false;
                return;
            }
            entry = pending_.front();
            pending_.pop_front();
        }
        // The account or team may have changed since the submission.
        const bool ok = entry->identity == identity_() && performUpload(entry->path);
        entry->promise.set_value(ok);
    }
}

bool PictureUploads::performUpload(const std::string& storePath) {
    const fs::path file = workspace_() / storePath;
    std::error_code ec;
    // A link planted in a media folder could point anywhere: only the
    // folder's own files leave this machine.
    if (fs::symlink_status(file, ec).type() != fs::file_type::regular) return false;
    const auto size = fs::file_size(file, ec);
    if (ec || size == 0 || size > PictureSync::kLargestFile) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad() || bytes.empty() || bytes.size() > PictureSync::kLargestFile) return false;
    try {
        call_("/pictures/put", nlohmann::json{{"path", storePath}, {"data", base64Encode(bytes)}});
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

int PictureUploads::backfill() {
    std::vector<std::string> local;
    const fs::path workspace = workspace_();
    for (auto folder : PictureSync::kMediaFolders) {
        std::error_code ec;
        fs::directory_iterator it(workspace / folder, ec);
        if (ec) continue;
        for (const auto& item : it) {
            auto path = PictureSync::serverPath(std::string(folder) + "/" + item.path().filename().string());
            std::error_code typeError;
            if (path && item.symlink_status(typeError).type() == fs::file_type::regular)
                local.push_back(std::move(*path));
        }
    }
    if (local.empty()) return 0;

    std::set<std::string> held;
    for (std::size_t at = 0; at < local.size(); at += kHaveChunk) {
        const auto end = std::min(local.size(), at + kHaveChunk);
        nlohmann::json chunk(std::vector<std::string>(local.begin() + static_cast<std::ptrdiff_t>(at),
                                                      local.begin() + static_cast<std::ptrdiff_t>(end)));
        nlohmann::json reply;
        try {
            reply = call_("/pictures/have", nlohmann::json{{"paths", std::move(chunk)}});
        } catch (const std::exception&) {
            return 0;  // without the store's list nothing is known to be missing
        }
        if (!reply.is_object()) continue;
        auto have = reply.find("have");
        if (have == reply.end() || !have->is_array()) continue;
        for (const auto& path : *have)
            if (path.is_string()) held.insert(path.get<std::string>());
    }

    int uploaded = 0;
    for (const auto& path : local) {
        if (held.count(path)) continue;
        {
            std::lock_guard guard(lock_);
            if (stopping_) break;
        }
        if (submit(path, identity_()).get()) ++uploaded;
        pause_(kBackfillPauseSeconds);
    }
    return uploaded;
}

void PictureUploads::backfillLater(double seconds) {
    backfillQueue_.asyncAfter(std::chrono::milliseconds(static_cast<long long>(std::max(0.0, seconds) * 1000.0)),
                              [this] { backfill(); });
}

}  // namespace tavik
