#pragma once
// One running program per user. The first start listens on a local socket in
// the user's private runtime folder; a later start hands its links (or just
// "come forward") to it over that socket and exits. Only this user can reach
// the socket: the folder is 0700 and the server allows its owner alone.
#include <QByteArray>
#include <QObject>

#include <functional>

class QLocalServer;

namespace tavik {

class SingleInstance : public QObject {
public:
    // `maxBytes` caps one message; a longer one is dropped whole.
    SingleInstance(qsizetype maxBytes, std::function<void(const QByteArray&)> onMessage, QObject* parent = nullptr);

    // The socket's path.
    static QString socketPath();
    // Sends `message` to a running program; false when none answers.
    static bool sendToRunning(const QByteArray& message, int timeoutMs = 2000);
    // Starts listening; false when another program already listens.
    bool listen();

private:
    qsizetype maxBytes_;
    std::function<void(const QByteArray&)> onMessage_;
    QLocalServer* server_;
};

}  // namespace tavik
