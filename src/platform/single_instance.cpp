#include "platform/single_instance.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>

namespace tv {

namespace {

constexpr int kConnectTimeoutMs = 1000;
constexpr int kWriteTimeoutMs = 1000;
const QByteArray kRaiseRequest = "raise\n";
// A request is one short line; anything longer is not ours.
constexpr qint64 kMaxRequest = 64;
// An identity is a folder path; nothing longer is read.
constexpr qint64 kMaxIdentity = 8192;

QString RuntimeFolder() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QDir::tempPath();
    return dir;
}

}  // namespace

SingleInstance::SingleInstance(QString name, QObject* parent) : QObject(parent) {
    path_ = QFileInfo(name).isAbsolute() ? name : QDir(RuntimeFolder()).filePath(name);
}

SingleInstance::~SingleInstance() {
    if (server_) {
        server_->close();  // removes the socket file
        QFile::remove(identityPath());
    }
}

QString SingleInstance::DefaultName() {
    return QStringLiteral("tallyvane-payroll-2025-%1").arg(::getuid());
}

bool SingleInstance::isFirstInstance() {
    if (server_ && server_->isListening()) return true;

    // Look-up and listen under one lock, so simultaneous starts line up.
    QLockFile lock(path_ + QStringLiteral(".lock"));
    lock.setStaleLockTime(10000);
    lock.tryLock(5000);  // carry on even without it: a lost race only costs a second window

    {
        QLocalSocket socket;
        socket.connectToServer(path_);
        if (socket.waitForConnected(kConnectTimeoutMs)) {
            QFile identity(identityPath());
            if (identity.open(QIODevice::ReadOnly))
                runningIdentity_ = QString::fromUtf8(identity.read(kMaxIdentity));
            socket.write(kRaiseRequest);
            socket.waitForBytesWritten(kWriteTimeoutMs);
            socket.disconnectFromServer();
            if (socket.state() != QLocalSocket::UnconnectedState)
                socket.waitForDisconnected(kWriteTimeoutMs);
            return false;
        }
    }

    // Nobody answered: a socket file still there is left from a crash.
    QLocalServer::removeServer(path_);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    if (!server_->listen(path_)) {
        // Without the socket later starts cannot find us; this start still runs.
        qWarning("single instance: cannot listen on %s: %s", qPrintable(path_),
                 qPrintable(server_->errorString()));
    }
    QFile::remove(identityPath());
    QSaveFile identity(identityPath());
    if (identity.open(QIODevice::WriteOnly)) {
        identity.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        identity.write(identity_.toUtf8());
        identity.commit();
    }
    return true;
}

void SingleInstance::onNewConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QPointer<QLocalSocket> guard(socket);
        auto handle = [this, guard] {
            if (!guard) return;
            if (guard->bytesAvailable() > kMaxRequest) {
                guard->abort();
                return;
            }
            if (!guard->canReadLine()) return;
            const QByteArray line = guard->readLine(kMaxRequest);
            if (line == kRaiseRequest) emit raiseRequested();
            guard->disconnectFromServer();
        };
        connect(socket, &QLocalSocket::readyRead, this, handle);
        if (socket->bytesAvailable() > 0) handle();
    }
}

}  // namespace tv
