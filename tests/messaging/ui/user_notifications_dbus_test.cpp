// Desktop notifications over the session bus: permission from whether a
// notification server answers, a notification shown with its sound hints and
// closed again, and the server's "default" action reaching the click handler
// with the notification's user info. The server is python-dbusmock's
// notification daemon on this test process's private session bus.
#include "ui/messaging/user_notifications_dbus.h"

#include "core/messaging/inbox_alerts.h"
#include "core/messaging/message_notifications.h"
#include "core/util/main_thread.h"

#include <gtest/gtest.h>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusServiceWatcher>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <optional>
#include <vector>

namespace tavik {
namespace {

using nlohmann::json;

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kMockInterface = QStringLiteral("org.freedesktop.DBus.Mock");

// python-dbusmock's notification daemon, owning the server's name on the
// session bus from construction until destruction.
class MockNotificationServer {
public:
    MockNotificationServer() {
        QDBusServiceWatcher watcher(kService, bus(), QDBusServiceWatcher::WatchForRegistration);
        QSignalSpy registered(&watcher, &QDBusServiceWatcher::serviceRegistered);
        // The Debian package serves the system's interpreter.
        QString python = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
        if (python.isEmpty()) python = QStringLiteral("python3");
        process_.setStandardOutputFile(QProcess::nullDevice());
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(python, {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--template"),
                                QStringLiteral("notification_daemon")});
        up_ = process_.waitForStarted(10'000) && (registered.count() > 0 || registered.wait(30'000));
    }
    ~MockNotificationServer() {
        QDBusServiceWatcher watcher(kService, bus(), QDBusServiceWatcher::WatchForUnregistration);
        QSignalSpy gone(&watcher, &QDBusServiceWatcher::serviceUnregistered);
        process_.terminate();
        if (!process_.waitForFinished(10'000)) {
            process_.kill();
            process_.waitForFinished(10'000);
        }
        // The next test must not meet this server's name.
        if (up_ && gone.count() == 0) gone.wait(10'000);
    }

    bool up() const { return up_; }

    // The arguments of every call of `method` so far, oldest first.
    std::vector<QVariantList> calls(const QString& method) const {
        QDBusMessage ask = QDBusMessage::createMethodCall(kService, kPath, kMockInterface, "GetMethodCalls");
        ask << method;
        const QDBusMessage reply = bus().call(ask);
        std::vector<QVariantList> out;
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return out;
        const auto log = reply.arguments().at(0).value<QDBusArgument>();
        log.beginArray();
        while (!log.atEnd()) {
            qulonglong at = 0;
            QVariantList arguments;
            log.beginStructure();
            log >> at >> arguments;
            log.endStructure();
            out.push_back(arguments);
        }
        log.endArray();
        return out;
    }

    void emitSignal(const QString& name, const QString& signature, const QVariantList& arguments) const {
        QDBusMessage signal = QDBusMessage::createMethodCall(kService, kPath, kMockInterface, "EmitSignal");
        signal << QString() << name << signature << QVariant::fromValue(arguments);
        EXPECT_EQ(bus().call(signal).type(), QDBusMessage::ReplyMessage) << name.toStdString();
    }

private:
    static QDBusConnection bus() { return QDBusConnection::sessionBus(); }

    QProcess process_;
    bool up_ = false;
};

std::optional<UserNotifications::Authorization> ask(UserNotifications& centre) {
    std::optional<UserNotifications::Authorization> answer;
    centre.requestAuthorization([&](const UserNotifications::Authorization& a) { answer = a; });
    (void)QTest::qWaitFor([&] { return answer.has_value(); }, 20'000);
    return answer;
}

TEST(DBusUserNotifications, WithoutAServerPermissionIsRefusedAndWithoutABusItIsAnError) {
    DBusUserNotifications onSession;
    auto answer = ask(onSession);
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->granted);
    EXPECT_EQ(answer->error, std::nullopt);

    const QString name = QStringLiteral("tavik-nowhere");
    {
        DBusUserNotifications nowhere(
            QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), name));
        answer = ask(nowhere);
        ASSERT_TRUE(answer);
        EXPECT_FALSE(answer->granted);
        ASSERT_TRUE(answer->error);
        EXPECT_FALSE(answer->error->empty());

        // Switching alerts on there: off, the error as the note, no registration.
        int registrations = 0;
        MessageNotifications::install({[&] { ++registrations; }, [&] { ++registrations; }, {}});
        UserNotifications::install(&nowhere);
        std::optional<bool> on;
        InboxAlerts::enable([&](bool now) { on = now; });
        MainThread::drain();
        EXPECT_EQ(on, false);
        EXPECT_FALSE(InboxAlerts::enabled());
        EXPECT_EQ(InboxAlerts::note(), answer->error);
        EXPECT_EQ(registrations, 0);
        MessageNotifications::install({});
    }
    EXPECT_NE(&UserNotifications::shared(), nullptr);
    QDBusConnection::disconnectFromBus(name);
}

TEST(DBusUserNotifications, AServerGrantsShowsWithSoundHintsClosesAndReportsClicks) {
    MockNotificationServer server;
    ASSERT_TRUE(server.up()) << "python3-dbusmock's notification daemon did not start";
    DBusUserNotifications centre;
    std::vector<json> clicks;
    centre.setClickHandler([&](const json& userInfo) { clicks.push_back(userInfo); });

    const auto answer = ask(centre);
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->granted);
    EXPECT_EQ(answer->error, std::nullopt);

    const json chat = {{"tavik", {{"account", "coach@example.com"}, {"thread", "t1"}, {"person", "p1"}}}};
    centre.show({"loud", "Mara", "Is the 6 pm slot free?", json::object(), true});
    centre.show({"quiet", "Ivo", "Thanks!", chat, false});
    ASSERT_TRUE(QTest::qWaitFor([&] { return centre.serverId("loud") && centre.serverId("quiet"); }, 20'000));
    const uint loud = *centre.serverId("loud"), quiet = *centre.serverId("quiet");
    EXPECT_NE(loud, quiet);

    const auto notified = server.calls(QStringLiteral("Notify"));
    ASSERT_EQ(notified.size(), 2u);
    EXPECT_EQ(notified[0].value(3).toString(), QStringLiteral("Mara"));
    EXPECT_EQ(notified[0].value(4).toString(), QStringLiteral("Is the 6 pm slot free?"));
    EXPECT_EQ(qdbus_cast<QStringList>(notified[0].value(5)), (QStringList{QStringLiteral("default"), QString()}));
    const auto loudHints = qdbus_cast<QVariantMap>(notified[0].value(6));
    EXPECT_EQ(loudHints.value(QStringLiteral("sound-name")).toString(), QStringLiteral("message-new-instant"));
    EXPECT_FALSE(loudHints.contains(QStringLiteral("suppress-sound")));
    const auto quietHints = qdbus_cast<QVariantMap>(notified[1].value(6));
    EXPECT_EQ(quietHints.value(QStringLiteral("suppress-sound")), QVariant(true));
    EXPECT_FALSE(quietHints.contains(QStringLiteral("sound-name")));

    centre.remove({"loud"});
    EXPECT_EQ(centre.serverId("loud"), std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.calls(QStringLiteral("CloseNotification")).empty(); }, 20'000));
    const auto closed = server.calls(QStringLiteral("CloseNotification"));
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0].value(0).toUInt(), loud);

    // Only the "default" action of a notification still up is a click; the
    // signals arrive in order, so the last one is the one that counts.
    server.emitSignal(QStringLiteral("ActionInvoked"), QStringLiteral("us"),
                      {QVariant::fromValue(loud), QStringLiteral("default")});
    server.emitSignal(QStringLiteral("ActionInvoked"), QStringLiteral("us"),
                      {QVariant::fromValue(quiet), QStringLiteral("reply")});
    server.emitSignal(QStringLiteral("ActionInvoked"), QStringLiteral("us"),
                      {QVariant::fromValue(quiet), QStringLiteral("default")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !clicks.empty(); }, 20'000));
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0], chat);

    // Closed by the server: gone from the map, a later click is nobody's.
    server.emitSignal(QStringLiteral("NotificationClosed"), QStringLiteral("uu"),
                      {QVariant::fromValue(quiet), QVariant::fromValue(2u)});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !centre.serverId("quiet"); }, 20'000));
}

}  // namespace
}  // namespace tavik
