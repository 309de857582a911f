#include "core/messaging/composer_hooks.h"

#include "core/messaging/composer_schedule.h"
#include "core/messaging/inbox_model.h"
#include "core/messaging/outbound.h"
#include "core/messaging/schedule_calendar.h"
#include "core/util/uuid.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdint>
#include <mutex>

namespace tavik {
namespace {

using nlohmann::json;

std::mutex linksLock;
ComposerHooks::Links& installedLinks() {
    static ComposerHooks::Links links;
    return links;
}

std::vector<ComposerLink> trackedLinks() {
    ComposerHooks::Links links;
    {
        std::lock_guard lock(linksLock);
        links = installedLinks();
    }
    return links ? links() : std::vector<ComposerLink>{};
}

// The value of `key` as JSON; a missing key or one that is not JSON is null.
json value(const NotificationCenter::UserInfo& info, const char* key) {
    const auto found = info.find(key);
    if (found == info.end()) return nullptr;
    return json::parse(found->second, nullptr, false);
}

std::optional<std::string> text(const NotificationCenter::UserInfo& info, const char* key) {
    const auto v = value(info, key);
    if (!v.is_string()) return std::nullopt;
    return v.get<std::string>();
}

bool isTrue(const NotificationCenter::UserInfo& info, const char* key) {
    const auto v = value(info, key);
    return v.is_boolean() && v.get<bool>();
}

double slow(const NotificationCenter::UserInfo& info) {
    const auto v = value(info, "slow");
    return v.is_number() ? v.get<double>() : 1.0;
}

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Noon UTC of a "yyyy-mm-dd" date; nothing for any other text or a date
// that does not exist.
std::optional<double> noonUtc(const std::string& day) {
    if (day.size() != 10 || day[4] != '-' || day[7] != '-') return std::nullopt;
    for (const int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (!std::isdigit(static_cast<unsigned char>(day[static_cast<std::size_t>(i)]))) return std::nullopt;
    }
    const int y = std::stoi(day.substr(0, 4));
    const int m = std::stoi(day.substr(5, 2));
    const int d = std::stoi(day.substr(8, 2));
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12) return std::nullopt;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    const int last = kDays[m - 1] + (m == 2 && leap ? 1 : 0);
    if (d < 1 || d > last) return std::nullopt;
    return static_cast<double>(daysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d))) * 86400.0 +
           12 * 3600.0;
}

}  // namespace

void ComposerHooks::voice(ComposerModel& model, const NotificationCenter::UserInfo& info) {
    model.setSlowMo(slow(info));
    const auto op = text(info, "op").value_or("");
    if (op == "start") {
        model.openMic();
    } else if (op == "stop") {
        model.stopMic();
    } else if (op == "cancel") {
        model.cancelMic();
    } else if (op == "save") {
        model.keepTake();
    }
}

void ComposerHooks::linkArrived(ComposerModel& model, const NotificationCenter::UserInfo& info) {
    model.setSlowMo(slow(info));
    const auto links = trackedLinks();
    if (links.empty()) return;
    const auto id = text(info, "id").value_or("");
    auto chosen = links.begin();
    for (auto it = links.begin(); it != links.end(); ++it) {
        if (it->id == id) {
            chosen = it;
            break;
        }
    }
    model.arrive({*chosen, std::string(), uuidV4(), 1});
}

void ComposerHooks::drive(ComposerModel& model, const NotificationCenter::UserInfo& info) {
    auto& schedule = model.schedule();
    if (const auto draft = text(info, "draft")) model.setDraft(*draft);
    if (isTrue(info, "clear")) {
        model.setDraft(std::string());
        model.attached_ = std::vector<ComposerModel::Attached>{};
        schedule.closeScheduler();
    }
    if (isTrue(info, "slash")) model.slashOpen_ = true;
    if (isTrue(info, "schedule")) schedule.openScheduler();
    if (const auto id = text(info, "cancel")) schedule.cancelScheduled(*id);
    if (const auto window = value(info, "window"); window.is_number_integer()) {
        const auto hours = window.get<std::int64_t>();
        model.setWindowOverride(
            hours >= 1 ? std::optional<int>(static_cast<int>(std::min<std::int64_t>(hours, 1 << 20))) : std::nullopt);
    }
    if (const auto day = text(info, "day")) {
        if (const auto noon = noonUtc(*day)) schedule.setDay(schedule.calendar().startOfDay(*noon));
    }
    if (const auto time = text(info, "time")) {
        schedule.setTimeText(*time);
        schedule.setTime(*time, schedule.clock(schedule.shownMoment()).pm);
    }
    if (isTrue(info, "toggle")) schedule.toggleScheduler();
    if (isTrue(info, "sample")) {
        const double now = model.clock().now();
        const auto& to = schedule.igsid().get();
        ScheduledMessage waiting(json{{"id", "ms_sample"},
                                      {"to", to},
                                      {"text", "Still keen on the call? Here's the link again."},
                                      {"at", now + 86400},
                                      {"cancelOnReply", true}});
        ScheduledMessage finished(json{{"id", "ms_sample2"},
                                       {"to", to},
                                       {"text", "Doors open tomorrow."},
                                       {"state", "cancelled"},
                                       {"doneAt", now - 600}});
        schedule.setLists({std::move(waiting)}, {std::move(finished)});
    }
}

ComposerHooks::Attachment ComposerHooks::attach(ComposerModel& model, std::function<bool()> mine) {
    auto& center = NotificationCenter::defaultCenter();
    auto isMine = std::make_shared<std::function<bool()>>(std::move(mine));
    const auto when = [isMine] { return *isMine && (*isMine)(); };
    Attachment out;
    out.subscriptions_.push_back(center.addObserver(kLinkPicker, [&model, when](const auto&) {
        if (when()) model.setPicking(true);
    }));
    out.subscriptions_.push_back(center.addObserver(kVoice, [&model, when](const auto& info) {
        if (when()) voice(model, info);
    }));
    out.subscriptions_.push_back(center.addObserver(kLinkArrived, [&model, when](const auto& info) {
        if (when()) linkArrived(model, info);
    }));
    out.subscriptions_.push_back(center.addObserver(kDrive, [&model](const auto& info) { drive(model, info); }));
    return out;
}

std::function<bool()> ComposerHooks::selectedMine(const ComposerModel& model) {
    return [&model] {
        const auto* inbox = InboxModel::live();
        if (!inbox) return false;
        const auto& selected = inbox->selectedId();
        return selected && *selected == model.personId();
    };
}

void ComposerHooks::installLinks(Links links) {
    std::lock_guard lock(linksLock);
    installedLinks() = std::move(links);
}

NotificationCenter::UserInfo ComposerHooks::userInfo(const json& object) {
    NotificationCenter::UserInfo info;
    if (!object.is_object()) return info;
    for (const auto& [key, v] : object.items()) info[key] = v.dump();
    return info;
}

}  // namespace tavik
