#include "core/messaging/ig_media_store.h"

#include "core/gateway/account_credential.h"
#include "core/messaging/avatar_file.h"
#include "core/messaging/ig_gateway_request.h"
#include "core/net/http_client.h"
#include "core/net/json_fields.h"
#include "core/store/data_store.h"
#include "core/util/ascii.h"
#include "core/util/serial_queue.h"
#include "core/util/utf8.h"
#include "core/util/uuid.h"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <exception>
#include <set>

namespace tavik {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kMediaLabelCharacters = 70;
constexpr std::size_t kMediaLargestAnswer = 8 * 1024 * 1024;

// The first `count` user-perceived characters of the text.
std::string mediaFirstCharacters(const std::string& text, int count) {
    const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !characters) return std::string(utf8::prefix(text, count));
    characters->setText(unicode);
    int32_t end = characters->first();
    for (int i = 0; i < count; ++i) {
        const int32_t next = characters->next();
        if (next == icu::BreakIterator::DONE) break;
        end = next;
    }
    std::string out;
    unicode.tempSubString(0, end).toUTF8String(out);
    return out;
}

std::string mediaUnits(long long n, const char* unit) { return std::to_string(n) + " " + unit + (n == 1 ? "" : "s"); }

}  // namespace

bool IGMediaItem::isReel() const { return asciiLower(kind) == "reels"; }

bool IGMediaItem::isCarousel() const { return asciiLower(mediaType) == "carousel_album"; }

std::string IGMediaItem::label() const {
    const std::string trimmed = utf8::trimmed(caption, true);
    if (!trimmed.empty()) return mediaFirstCharacters(trimmed.substr(0, trimmed.find('\n')), kMediaLabelCharacters);
    if (isReel()) return "Reel";
    if (isCarousel()) return "Carousel";
    return "Post";
}

std::string IGMediaItem::ago(double now) const {
    if (!at) return "";
    const double delta = now - *at;
    const double span = std::fabs(delta);
    std::string phrase;
    if (span < 60) {
        phrase = mediaUnits(static_cast<long long>(span), "second");
    } else if (span < 3600) {
        phrase = mediaUnits(static_cast<long long>(span / 60), "minute");
    } else if (span < 86400) {
        phrase = mediaUnits(static_cast<long long>(span / 3600), "hour");
    } else if (span < 7 * 86400) {
        phrase = mediaUnits(static_cast<long long>(span / 86400), "day");
    } else if (span < 30 * 86400) {
        phrase = mediaUnits(static_cast<long long>(span / (7 * 86400)), "week");
    } else if (span < 365 * 86400) {
        phrase = mediaUnits(static_cast<long long>(span / (30 * 86400)), "month");
    } else {
        phrase = mediaUnits(static_cast<long long>(span / (365 * 86400)), "year");
    }
    return delta >= 0 ? phrase + " ago" : "in " + phrase;
}

std::optional<double> IGMediaItem::parseTime(const std::string& text) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, used = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &year, &month, &day, &hour, &minute, &second, &used) !=
            6 ||
        used != 19)
        return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) return std::nullopt;
    const std::string zone = text.substr(19);
    long offset = 0;
    if (zone != "Z") {
        int zh = 0, zm = 0, zused = 0;
        const bool colon = zone.size() == 6 && std::sscanf(zone.c_str() + 1, "%2d:%2d%n", &zh, &zm, &zused) == 2;
        const bool plain = zone.size() == 5 && std::sscanf(zone.c_str() + 1, "%2d%2d%n", &zh, &zm, &zused) == 2;
        if ((!colon && !plain) || (zone[0] != '+' && zone[0] != '-') || zused != static_cast<int>(zone.size()) - 1 ||
            zh > 23 || zm > 59)
            return std::nullopt;
        offset = (zh * 3600L + zm * 60L) * (zone[0] == '-' ? -1 : 1);
    }
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return static_cast<double>(timegm(&tm) - offset);
}

IGMediaStore& IGMediaStore::shared() {
    static IGMediaStore store;
    return store;
}

IGMediaStore::IGMediaStore() : IGMediaStore(Options{}) {}

IGMediaStore::IGMediaStore(Options options)
    : options_(std::move(options)),
      clock_(options_.clock ? *options_.clock : Clock::system()),
      requestId_(uuidV4()),
      requests_(std::make_unique<SerialQueue>("tavik.ig.media.list", clock_)),
      thumbQueue_(std::make_unique<SerialQueue>("tavik.ig.media.thumbs", clock_)),
      timers_(std::make_unique<SerialQueue>("tavik.ig.media.follow", clock_)) {}

IGMediaStore::~IGMediaStore() {
    stopping_ = true;
    if (thumbnails_) *thumbnails_ = true;
    timers_->stop();
    requests_->stop();
    thumbQueue_->stop();
}

fs::path IGMediaStore::workspace() const { return options_.workspace ? *options_.workspace : DataStore::nativeDir(); }

void IGMediaStore::reset(const std::optional<std::string>& token) {
    accountToken_ = token;
    requestId_ = uuidV4();
    if (thumbnails_) *thumbnails_ = true;
    thumbnails_.reset();
    items.set({});
    loading.set(false);
    read.set(false);
    errorMessage.set(std::nullopt);
    lastAt_ = 0;
    lastAttempt_ = 0;
}

void IGMediaStore::load(bool force) {
    std::optional<std::string> token;
    if (auto credential = AccountCredential::current()) token = credential->token;
    if (!token && !accountToken_) return;
    if (token != accountToken_) reset(token);
    if (!token || token->empty()) return;

    const double now = clock_.now();
    if (loading.get()) return;
    if (now - lastAttempt_ < kAttemptGap) return;
    if (!force && read.get() && now - lastAt_ < kFreshFor) return;

    lastAttempt_ = now;
    loading.set(true);
    requestId_ = uuidV4();
    const std::string request = requestId_;
    const std::string sent = *token;
    requests_->async([this, request, sent] {
        auto r = IGGatewayRequest::make("GET", "/ig/media?limit=50", sent, std::chrono::seconds(kRequestSeconds));
        if (!r) {
            MainThread::post(guard_, [this, request] { finish(request); });
            return;
        }
        r->maxResponseBytes = kMediaLargestAnswer;
        std::optional<long> status;
        std::string body;
        try {
            auto response = HttpClient::send(*r);
            status = response.status;
            body = std::move(response.body);
        } catch (const std::exception&) {
            status.reset();
        }
        MainThread::post(guard_,
                         [this, request, sent, status, body = std::move(body)] { apply(request, sent, status, body); });
    });
}

void IGMediaStore::finish(const std::string& request) {
    if (request != requestId_) return;
    loading.set(false);
    read.set(true);
}

void IGMediaStore::apply(const std::string& request, const std::string& token, std::optional<long> status,
                         const std::string& body) {
    if (request != requestId_) return;
    if (AccountCredential::currentToken() != token) return;

    const json answer = status && *status == 200 ? json::parse(body, nullptr, false) : json();
    auto media = answer.is_object() ? answer.find("media") : answer.end();
    bool usable =
        answer.is_object() && boolField(answer, "ok").value_or(false) && media != answer.end() && media->is_array();
    if (usable) {
        for (const auto& entry : *media) usable = usable && entry.is_object();
    }
    if (!usable) {
        errorMessage.set(std::string(kFailedText));
        finish(request);
        return;
    }

    std::vector<IGMediaItem> list;
    std::vector<ThumbJob> thumbs;
    std::set<std::string> seen;
    for (const auto& object : *media) {
        auto id = textField(object, "id");
        if (!id || id->empty() || !seen.insert(*id).second) continue;
        IGMediaItem item;
        item.id = *id;
        item.kind = textField(object, "kind").value_or("");
        item.mediaType = textField(object, "mediaType").value_or("");
        item.caption = textField(object, "caption").value_or("");
        item.permalink = textField(object, "permalink").value_or("");
        if (auto at = textField(object, "at")) item.at = IGMediaItem::parseTime(*at);
        item.likes = integerField(object, "likes");
        item.comments = integerField(object, "comments");
        const std::string relative = std::string(AvatarFile::kInstagramFolder) + "/" + item.id + ".jpg";
        if (AvatarFile::resolve(relative, AvatarFile::kInstagramFolder, workspace())) {
            item.thumbPath = relative;
        } else if (auto thumb = textField(object, "thumb"); thumb && !thumb->empty()) {
            thumbs.push_back({item.id, *thumb});
        }
        list.push_back(std::move(item));
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const IGMediaItem& a, const IGMediaItem& b) { return a.at.value_or(0) > b.at.value_or(0); });
    items.set(std::move(list));
    errorMessage.set(std::nullopt);
    lastAt_ = clock_.now();
    if (!thumbnails_ && !thumbs.empty()) startThumbnails(std::move(thumbs), token);
    finish(request);
}

void IGMediaStore::startThumbnails(std::vector<ThumbJob> jobs, const std::string& token) {
    auto cancelled = std::make_shared<bool>(false);
    thumbnails_ = cancelled;
    // The cancel mark is read on the main thread only; the worker stops when
    // the account changes, which is when the mark is set.
    const fs::path folder = workspace();
    thumbQueue_->async([this, jobs = std::move(jobs), token, cancelled, folder] {
        for (const auto& job : jobs) {
            if (stopping_ || AccountCredential::currentToken() != token) break;
            // The picture's key is the post id, outside text: only a plain
            // file name is ever written.
            auto path = AvatarFile::download(job.url, job.id, AvatarFile::kInstagramFolder, folder);
            if (!path) continue;
            MainThread::post(guard_, [this, token, cancelled, id = job.id, path = *path] {
                if (*cancelled || AccountCredential::currentToken() != token) return;
                auto list = items.get();
                auto it = std::find_if(list.begin(), list.end(), [&](const IGMediaItem& i) { return i.id == id; });
                if (it == list.end()) return;
                it->thumbPath = path;
                items.set(std::move(list));
            });
        }
        MainThread::post(guard_, [this, token, cancelled] {
            if (thumbnails_ == cancelled && accountToken_ == token) thumbnails_.reset();
        });
    });
}

IGMediaStore::Following::~Following() {
    if (alive_) *alive_ = false;
}

std::unique_ptr<IGMediaStore::Following> IGMediaStore::followLatestPosts(std::function<bool()> active) {
    std::unique_ptr<Following> handle(new Following());
    handle->alive_ = std::make_shared<std::atomic<bool>>(true);
    followTick(handle->alive_, std::make_shared<std::function<bool()>>(std::move(active)));
    return handle;
}

void IGMediaStore::followTick(std::shared_ptr<std::atomic<bool>> alive, std::shared_ptr<std::function<bool()>> active) {
    if (!*alive) return;
    MainThread::post(guard_, [this, alive, active] {
        if (*alive && (!*active || (*active)())) load(true);
    });
    timers_->asyncAfter(std::chrono::milliseconds(static_cast<std::int64_t>(kFollowEvery * 1000)),
                        [this, alive, active] { followTick(alive, active); });
}

void IGMediaStore::settle() {
    timers_->sync([] {});
    requests_->sync([] {});
    thumbQueue_->sync([] {});
}

}  // namespace tavik
