#include "ui/shell/single_instance.h"

#include "core/platform/app_paths.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

#include <sys/stat.h>

#include <filesystem>

namespace tavik {

SingleInstance::SingleInstance(qsizetype maxBytes, std::function<void(const QByteArray&)> onMessage, QObject* parent)
    : QObject(parent), maxBytes_(maxBytes), onMessage_(std::move(onMessage)), server_(new QLocalServer(this)) {
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            auto buffer = std::make_shared<QByteArray>();
            auto overflow = std::make_shared<bool>(false);
            connect(socket, &QLocalSocket::readyRead, socket, [this, socket, buffer, overflow] {
                const QByteArray chunk = socket->readAll();
                if (*overflow) return;
                if (buffer->size() + chunk.size() > maxBytes_) {
                    *overflow = true;
                    buffer->clear();
                    socket->abort();
                    return;
                }
                buffer->append(chunk);
            });
            connect(socket, &QLocalSocket::disconnected, this, [this, socket, buffer, overflow] {
                if (!*overflow) onMessage_(*buffer);
                socket->deleteLater();
            });
        }
    });
}

QString SingleInstance::socketPath() {
    std::filesystem::path folder = AppPaths::runtimeDir();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    ::chmod(folder.c_str(), 0700);
    return QString::fromStdString((folder / "links.sock").string());
}

bool SingleInstance::sendToRunning(const QByteArray& message, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(timeoutMs)) return false;
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMs) && socket.bytesToWrite() > 0) return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(timeoutMs);
    return true;
}

bool SingleInstance::listen() {
    const QString path = socketPath();
    // Ask first: Qt binds a private socket elsewhere and renames it into
    // place, which would silently take the path from a running program.
    QLocalSocket probe;
    probe.connectToServer(path);
    if (probe.waitForConnected(500)) return false;
    // Whatever is left there answers nobody: a program that is gone.
    QLocalServer::removeServer(path);
    return server_->listen(path);
}

}  // namespace tavik
