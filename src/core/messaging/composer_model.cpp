#include "core/messaging/composer_model.h"

#include "core/health/product_telemetry.h"
#include "core/messaging/composer_delivery.h"
#include "core/messaging/composer_schedule.h"
#include "core/messaging/corrections.h"
#include "core/messaging/ig_hooks.h"
#include "core/messaging/ig_typing.h"
#include "core/messaging/instagram_link.h"
#include "core/messaging/lead_services.h"
#include "core/messaging/outbound.h"
#include "core/messaging/photo_out.h"
#include "core/messaging/picture_sync.h"
#include "core/messaging/schedule_calendar.h"
#include "core/platform/file_picker.h"
#include "core/store/data_store.h"
#include "core/store/statement.h"
#include "core/store/tavik_db.h"
#include "core/util/clock.h"
#include "core/util/delay_scheduler.h"
#include "core/util/utf8.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

namespace tavik {
namespace fs = std::filesystem;

namespace {

// The slug of a personal short link: its last path component ("" when it has
// no path), query and fragment left out. The text may come without a scheme
// ("host/slug").
std::string slugOf(std::string url) {
    url = url.substr(0, url.find_first_of("?#"));
    if (const auto scheme = url.find("://"); scheme != std::string::npos) {
        const auto path = url.find('/', scheme + 3);
        url = path == std::string::npos ? std::string() : url.substr(path);
    }
    while (!url.empty() && url.back() == '/') url.pop_back();
    const auto slash = url.rfind('/');
    return slash == std::string::npos ? url : url.substr(slash + 1);
}

// Stamps the message on the link sends of its short links, through the links
// store once it is installed; until then nothing is stamped.
void markLinksSent(const std::vector<std::string>& urls, const std::string& messageId) {
    if (messageId.empty()) return;
    std::vector<std::string> slugs;
    for (const auto& url : urls) {
        auto slug = slugOf(url);
        if (!slug.empty()) slugs.push_back(std::move(slug));
    }
    if (slugs.empty()) return;
    const auto hook = IGHooks::installed().markLinksSent;
    if (hook) hook(slugs, messageId);
}

}  // namespace

// The delivery tasks in flight, shared with the tasks so that a task never
// touches the model itself.
struct ComposerModel::Tasks {
    std::mutex mutex;
    std::condition_variable idle;
    int running = 0;

    void begin() {
        std::lock_guard lock(mutex);
        ++running;
    }
    void end() {
        std::lock_guard lock(mutex);
        --running;
        idle.notify_all();
    }
    void wait() {
        std::unique_lock lock(mutex);
        idle.wait(lock, [this] { return running == 0; });
    }
};

ComposerModel::ComposerModel(std::string personId, std::string threadId, std::optional<double> windowExpiresAt, Env env)
    : personId_(std::move(personId)),
      threadId_(std::move(threadId)),
      windowExpiresAt_(windowExpiresAt),
      env_(std::move(env)),
      db_(env_.db ? env_.db : &TavikDB::shared()),
      clock_(env_.clock ? env_.clock : &Clock::system()),
      tasks_(std::make_shared<Tasks>()) {
    if (!env_.delays) throw std::invalid_argument("ComposerModel needs a delay scheduler");
    mic_ = std::make_unique<VoiceNote>(*env_.delays, env_.voice);
    seenFinished_ = mic_->finished().get();
    micWatch_.push_back(mic_->finished().observe([this](const auto&) { adoptFinished(); }));
    micWatch_.push_back(mic_->recording().observe([this](bool) { adoptFinished(); }));
    schedule_ = std::make_unique<ComposerSchedule>(*this, env_.calendar ? env_.calendar : ScheduleCalendar::system());
}

ComposerModel::~ComposerModel() = default;

IGTyping& ComposerModel::typing() const { return env_.typing ? *env_.typing : IGTyping::shared(); }

void ComposerModel::start(std::function<void()> task) {
    auto tasks = tasks_;
    tasks->begin();
    auto run = [tasks, task = std::move(task)] {
        try {
            task();
        } catch (...) {
            // The delivery tasks never throw; a fault must still not leave settle() waiting.
        }
        tasks->end();
    };
    if (env_.runTask) {
        env_.runTask(std::move(run));
    } else {
        std::thread(std::move(run)).detach();
    }
}

void ComposerModel::settle() {
    // A follow-up may start another task (a schedule reloads its list).
    do {
        tasks_->wait();
    } while (MainThread::drain() > 0);
}

// Input

void ComposerModel::setDraft(const std::string& text) {
    if (!draft_.set(text)) return;
    if (text == "/") {
        slashOpen_ = true;
    } else if (slashOpen_.get()) {
        slashOpen_ = false;
    }
    if (utf8::trimmed(text).empty()) {
        typing().stopped(threadId_, personId_);
    } else {
        typing().typing(threadId_, personId_);
    }
}

void ComposerModel::setUsedDraft(std::optional<std::string> draft) { usedDraft_ = std::move(draft); }
void ComposerModel::setSlowMo(double factor) { slowMo_ = factor; }
void ComposerModel::setWindowOverride(std::optional<int> hours) { windowOverride_ = hours; }
void ComposerModel::setPicking(bool picking) { picking_ = picking; }
void ComposerModel::closeSlash() { slashOpen_ = false; }

void ComposerModel::show(std::string personId, std::string threadId, std::optional<double> windowExpiresAt) {
    windowExpiresAt_ = windowExpiresAt;
    if (threadId == threadId_ && personId == personId_) return;
    const bool threadChanged = threadId != threadId_;
    const std::string previous = threadId_;
    personId_ = std::move(personId);
    threadId_ = std::move(threadId);
    if (!threadChanged) {
        // Another lead on the same thread: their own address and lists.
        schedule_->threadChanged();
        return;
    }
    // The shared text field empties itself for a new thread; the menu it
    // opened goes with it. Typing for the new thread is not reported.
    draft_ = std::string();
    slashOpen_ = false;
    attached_ = std::vector<Attached>{};
    typing().left(previous);
    schedule_->threadChanged();
}

void ComposerModel::disappeared() {
    typing().left(threadId_);
    schedule_->disappear();
}

bool ComposerModel::isPrivate() const { return LeadServices::leadIsPrivate(personId_); }

// Sending

bool ComposerModel::canSend() const { return !utf8::trimmed(draft_.get()).empty() || !attached_.get().empty(); }

void ComposerModel::send() {
    if (!canSend()) return;
    std::vector<std::string> urls;
    std::string message = utf8::trimmed(draft_.get());
    for (const auto& a : attached_.get()) {
        urls.push_back(a.url);
        if (a.url.empty()) continue;
        if (!message.empty()) message += ' ';
        message += a.url;
    }
    // Links without a minted short link and no words: nothing to write.
    if (message.empty()) return;
    const auto rowId =
        Outbound::record(db(), clock(), message, threadId_, personId_, std::nullopt, std::nullopt, std::string());
    if (!rowId) return;  // nothing written: the composer keeps everything for another try

    ProductTelemetry::event(ProductEvent::messageSent, {{"kind", attached_.get().empty() ? "text" : "link"}});
    markLinksSent(urls, *rowId);
    if (const auto used = usedDraft_.get()) {
        ProductTelemetry::event(ProductEvent::draftSent, {{"edited", utf8::trimmed(*used) != message}});
        DraftCorrections::record(db(), personId_, threadId_, *used, message, clock());
        usedDraft_ = std::nullopt;
    }
    setDraft(std::string());
    attached_ = std::vector<Attached>{};

    start([db = db_, clock = clock_, rowId = *rowId, person = personId_, message] {
        ComposerDelivery::text(*db, *clock, rowId, person, message);
    });
}

void ComposerModel::sendPhoto() {
    if (sendingPhoto_.get() || !env_.picker) return;
    const auto chosen = env_.picker->choosePhoto();
    if (!chosen) return;

    // The row names the kept copy; when the copy cannot be made, the chosen
    // file itself. Whichever the row names is the file that is hosted.
    const fs::path folder = env_.photoFolder.empty() ? DataStore::nativeDir() : env_.photoFolder;
    const auto queue = env_.queuePicture ? env_.queuePicture
                                         : std::function<void(const std::string&)>(
                                               [](const std::string& stored) { PictureSync::uploadSoon(stored); });
    const auto kept = PhotoOut::keep(*chosen, folder, queue);
    const std::string stored = kept ? *kept : chosen->string();
    const fs::path hosted = kept ? folder / *kept : *chosen;

    const auto rowId = Outbound::record(db(), clock(), std::string(), threadId_, personId_, std::nullopt,
                                        Outbound::Photo{stored, std::string()}, std::string());
    if (!rowId) return;

    sendingPhoto_ = true;
    start([this, guard = alive_.watch(), db = db_, clock = clock_, rowId = *rowId, person = personId_, hosted] {
        // Clears the flag on the main thread however the task ends.
        struct Done {
            ComposerModel* model;
            std::weak_ptr<const void> guard;
            ~Done() {
                MainThread::post([model = model, guard = guard] {
                    if (guard.lock()) model->sendingPhoto_ = false;
                });
            }
        } done{this, guard};
        ComposerDelivery::photo(*db, *clock, rowId, person, hosted);
    });
}

void ComposerModel::sendVoice() {
    const auto held = take_.get();
    if (!held || !held->ok()) return;
    micFault_ = std::string();
    const auto rowId =
        Outbound::record(db(), clock(), std::string(), threadId_, personId_, held, std::nullopt, std::string());
    if (!rowId) {
        micFault_ = std::string(kNotSaved);
        return;
    }
    take_ = std::nullopt;
    start([db = db_, clock = clock_, rowId = *rowId, person = personId_, file = fs::path(held->path)] {
        ComposerDelivery::voice(*db, *clock, rowId, person, file);
    });
}

// Reply window

int ComposerModel::windowHours() const {
    const int hours =
        windowOverride_.get() ? *windowOverride_.get() : InstagramLink::shared().connection.get().windowHours;
    return std::max(hours, 1);
}

// The scheduler card reads the edge several times per drawing, so the
// statement stays prepared on the reading connection.
double ComposerModel::windowEdge() const {
    std::optional<double> last;
    db().read([&](sqlite3* h) {
        auto st = Statement::kept(h, "SELECT MAX(sent_at) FROM messages WHERE thread_id = ? AND direction = 'in'");
        if (!st) return;
        st.bind(1, threadId_);
        if (st.step() == SQLITE_ROW && !st.isNull(0)) last = st.real(0);
    });
    return last.value_or(clock().now()) + windowHours() * 3600.0;
}

// Attachments

void ComposerModel::arrive(Attached attached) {
    attached.motionScale = std::max(slowMo_.get(), 1.0);
    slowMo_ = 1.0;
    auto list = attached_.get();
    list.push_back(std::move(attached));
    attached_ = std::move(list);
}

void ComposerModel::remove(const std::string& attachedId) {
    auto list = attached_.get();
    std::erase_if(list, [&](const Attached& a) { return a.id == attachedId; });
    attached_ = std::move(list);
}

// Voice

bool ComposerModel::recordingOrHolding() const { return mic_->recording().get() || take_.get().has_value(); }

double ComposerModel::slotMoveSeconds() const { return kSlotMoveSeconds * std::max(slowMo_.get(), 1.0); }

void ComposerModel::openMic() {
    mic_->start();
    disarm();
}

void ComposerModel::voiceKey() {
    if (!mic_->recording().get()) {
        sendVoice();
        return;
    }
    stopMic();
}

void ComposerModel::stopMic() {
    stopping_ = true;
    auto finished = mic_->stop();
    stopping_ = false;
    seenFinished_ = mic_->finished().get();
    if (finished) {
        take_ = std::move(finished);
    } else {
        take_ = std::nullopt;
        micFault_ = std::string(kTooShort);
    }
}

void ComposerModel::keepTake() {
    const auto held = take_.get();
    if (!held) return;
    if (held->ok()) {
        Outbound::record(db(), clock(), std::string(), threadId_, personId_, held, std::nullopt, std::string());
    }
    take_ = std::nullopt;
}

void ComposerModel::cancelMic() {
    if (mic_->recording().get()) {
        stopping_ = true;
        auto finished = mic_->stop();
        stopping_ = false;
        seenFinished_ = mic_->finished().get();
        if (finished) VoiceNote::discard(*finished);
    }
    if (const auto held = take_.get()) VoiceNote::discard(*held);
    closeMic();
}

void ComposerModel::closeMic() {
    take_ = std::nullopt;
    micFault_ = std::string();
    disarm();
}

void ComposerModel::disarm() {
    env_.delays->after(0, [this, guard = alive_.watch()] {
        if (guard.lock()) slowMo_ = 1.0;
    });
}

// The recorder stops itself at its length limit and keeps the take as its
// own; the composer holds it for review as if the voice key had stopped it,
// so the recording is neither lost nor left behind as a stray file.
void ComposerModel::adoptFinished() {
    if (stopping_ || mic_->recording().get()) return;
    const auto& finished = mic_->finished().get();
    if (finished == seenFinished_) return;
    seenFinished_ = finished;
    if (finished && finished->ok()) take_ = finished;
}

}  // namespace tavik
