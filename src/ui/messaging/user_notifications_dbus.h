#pragma once
// The desktop's notification centre over D-Bus (org.freedesktop.Notifications
// on the session bus). Permission means a notification server answers; a
// click is the server's "default" action on a notification shown from here.
// Lives on the thread that made it; calls from other threads are queued to it.
// Installed as the shared centre, it steps down when it goes.
#include "core/platform/user_notifications.h"

#include <QDBusConnection>
#include <QObject>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tavik {

class DBusUserNotifications final : public QObject, public UserNotifications {
    Q_OBJECT

public:
    static constexpr const char* kSoundName = "message-new-instant";

    explicit DBusUserNotifications(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);
    ~DBusUserNotifications() override;

    void requestAuthorization(AuthorizationDone done) override;
    void show(const LocalNotification& notification) override;
    void remove(const std::vector<std::string>& identifiers) override;

    // The server's id for a notification shown under this identifier, while it is up.
    std::optional<uint> serverId(const std::string& identifier) const;

private slots:
    void onActionInvoked(uint id, const QString& action);
    void onNotificationClosed(uint id, uint reason);

private:
    struct Shown {
        std::string identifier;
        nlohmann::json userInfo;
    };

    void onOwnThread(std::function<void()> work);
    void close(uint id);
    void forget(uint id);

    QDBusConnection bus_;
    std::map<uint, Shown> shown_;
    std::map<std::string, uint> ids_;
    // Each show is a ticket until the server answers with its id; tickets
    // whose identifier was taken away meanwhile close on arrival.
    std::uint64_t nextTicket_ = 0;
    std::multimap<std::string, std::uint64_t> pending_;
    std::set<std::uint64_t> cancelled_;
};

}  // namespace tavik
