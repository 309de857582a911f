#include "ui/messaging/user_notifications_dbus.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QMetaObject>
#include <QThread>
#include <QVariantMap>

namespace tavik {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

QDBusMessage call(const QString& method, const QList<QVariant>& arguments = {}) {
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    message.setArguments(arguments);
    return message;
}

// No server on the bus (nor one the bus could start): the desktop says no.
bool noServer(const QDBusError& error) {
    return error.type() == QDBusError::ServiceUnknown ||
           error.name() == QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner");
}

}  // namespace

DBusUserNotifications::DBusUserNotifications(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {
    if (!bus_.isConnected()) return;
    bus_.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                 SLOT(onActionInvoked(uint, QString)));
    bus_.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                 SLOT(onNotificationClosed(uint, uint)));
}

DBusUserNotifications::~DBusUserNotifications() {
    if (&UserNotifications::shared() == this) UserNotifications::install(nullptr);
}

void DBusUserNotifications::onOwnThread(std::function<void()> work) {
    if (QThread::currentThread() == thread()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

void DBusUserNotifications::requestAuthorization(AuthorizationDone done) {
    onOwnThread([this, done = std::move(done)] {
        if (!bus_.isConnected()) {
            const QString why = bus_.lastError().message();
            done({false, why.isEmpty() ? std::string("the desktop session bus is not reachable") : why.toStdString()});
            return;
        }
        auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call(QStringLiteral("GetServerInformation"))), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [done](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            const QDBusPendingReply<QString, QString, QString, QString> reply = *w;
            if (!reply.isError()) {
                done({true, std::nullopt});
            } else if (noServer(reply.error())) {
                done({false, std::nullopt});
            } else {
                done({false, reply.error().message().toStdString()});
            }
        });
    });
}

void DBusUserNotifications::show(const LocalNotification& notification) {
    onOwnThread([this, notification] {
        if (!bus_.isConnected()) return;
        QVariantMap hints;
        if (notification.sound) {
            hints.insert(QStringLiteral("sound-name"), QString::fromLatin1(kSoundName));
        } else {
            hints.insert(QStringLiteral("suppress-sound"), true);
        }
        // The same identifier again replaces the one shown.
        const auto known = ids_.find(notification.identifier);
        const uint replaces = known == ids_.end() ? 0 : known->second;
        const QList<QVariant> arguments{QStringLiteral("Tavik"),
                                        QVariant::fromValue(replaces),
                                        QString(),
                                        QString::fromStdString(notification.title),
                                        QString::fromStdString(notification.body),
                                        QStringList{QStringLiteral("default"), QString()},
                                        hints,
                                        -1};
        const std::uint64_t ticket = nextTicket_++;
        pending_.emplace(notification.identifier, ticket);
        auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call(QStringLiteral("Notify"), arguments)), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, ticket, identifier = notification.identifier,
                 userInfo = notification.userInfo](QDBusPendingCallWatcher* w) {
                    w->deleteLater();
                    for (auto [at, end] = pending_.equal_range(identifier); at != end; ++at) {
                        if (at->second == ticket) {
                            pending_.erase(at);
                            break;
                        }
                    }
                    const bool cancelled = cancelled_.erase(ticket) > 0;
                    const QDBusPendingReply<uint> reply = *w;
                    if (reply.isError()) return;
                    const uint id = reply.value();
                    if (cancelled) {
                        close(id);
                        return;
                    }
                    if (auto old = ids_.find(identifier); old != ids_.end() && old->second != id)
                        shown_.erase(old->second);
                    ids_[identifier] = id;
                    shown_[id] = Shown{identifier, userInfo};
                });
    });
}

void DBusUserNotifications::remove(const std::vector<std::string>& identifiers) {
    onOwnThread([this, identifiers] {
        for (const auto& identifier : identifiers) {
            for (auto [at, end] = pending_.equal_range(identifier); at != end; ++at) cancelled_.insert(at->second);
            auto it = ids_.find(identifier);
            if (it == ids_.end()) continue;
            const uint id = it->second;
            forget(id);
            close(id);
        }
    });
}

std::optional<uint> DBusUserNotifications::serverId(const std::string& identifier) const {
    auto it = ids_.find(identifier);
    if (it == ids_.end()) return std::nullopt;
    return it->second;
}

void DBusUserNotifications::close(uint id) {
    if (bus_.isConnected()) bus_.asyncCall(call(QStringLiteral("CloseNotification"), {QVariant::fromValue(id)}));
}

void DBusUserNotifications::forget(uint id) {
    auto it = shown_.find(id);
    if (it == shown_.end()) return;
    ids_.erase(it->second.identifier);
    shown_.erase(it);
}

void DBusUserNotifications::onActionInvoked(uint id, const QString& action) {
    if (action != QStringLiteral("default")) return;
    auto it = shown_.find(id);
    if (it == shown_.end()) return;
    const nlohmann::json userInfo = it->second.userInfo;
    clicked(userInfo);
}

void DBusUserNotifications::onNotificationClosed(uint id, uint) { forget(id); }

}  // namespace tavik
