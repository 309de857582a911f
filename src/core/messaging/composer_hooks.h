#pragma once
// Four named notifications that operate a composer without the mouse or the
// keyboard, for whatever drives the window from outside (a test harness, a
// demonstration tool). Three act only on the composer of the conversation
// selected in the inbox; the drive acts on every attached composer.
//
// User-info values are JSON texts, so a poster can say what type a value has
// ("\"9:30\"" is a string, "true" a boolean, "3" a number); `userInfo` builds
// them from a JSON object. A value of another type than a key expects, or one
// that is not JSON, counts as absent, and a boolean acts only when true.
#include "core/messaging/composer_model.h"
#include "core/util/notification_center.h"
#include "core/util/subscription.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <string>
#include <vector>

namespace tavik {

class ComposerHooks {
public:
    static constexpr const char* kLinkPicker = "tavik.inbox.linkPicker";
    static constexpr const char* kVoice = "tavik.inbox.voice";
    static constexpr const char* kLinkArrived = "tavik.inbox.linkArrived";
    static constexpr const char* kDrive = "tavik.composer.drive";

    // The listening of one composer; ends when destroyed.
    class Attachment {
    public:
        Attachment() = default;
        Attachment(Attachment&&) noexcept = default;
        Attachment& operator=(Attachment&&) noexcept = default;
        explicit operator bool() const { return !subscriptions_.empty(); }

    private:
        friend class ComposerHooks;
        std::vector<Subscription> subscriptions_;
    };

    // Listens on the default notification centre for `model` while the
    // result lives. `mine` answers whether the selection-bound hooks act on
    // this composer.
    [[nodiscard]] static Attachment attach(ComposerModel& model, std::function<bool()> mine);
    // `mine` from the live inbox: true while a live inbox model exists and its
    // selection holds exactly the composer's person (read at each post).
    static std::function<bool()> selectedMine(const ComposerModel& model);

    // The tracked links that are not archived, in the store's order. Until a
    // links store installs itself there are none (null: back to none).
    using Links = std::function<std::vector<ComposerLink>()>;
    static void installLinks(Links links);

    // A user info whose values are the JSON texts of the object's members.
    static NotificationCenter::UserInfo userInfo(const nlohmann::json& object);

private:
    static void voice(ComposerModel& model, const NotificationCenter::UserInfo& info);
    static void linkArrived(ComposerModel& model, const NotificationCenter::UserInfo& info);
    static void drive(ComposerModel& model, const NotificationCenter::UserInfo& info);
};

}  // namespace tavik
