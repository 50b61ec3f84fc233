// One copy of the program per user: the second start finds the first and
// asks it to show itself.
#include "platform/single_instance.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>
#include <fstream>
#include <memory>

#include "common/test_support.h"

namespace tv {
namespace {

// Every instance in a test uses the same path inside that test's own temporary folder, so the
// instances find each other and no two tests meet.
QString SocketIn(const tvtest::TempDir& dir) {
    return QString::fromStdString((dir / "instance").string());
}

// The first instance to ask holds the server. A second one on the same path sends it a request,
// which only arrives when the first's event loop runs, so the spy waits for it rather than
// counting at once.
TEST(SingleInstance, SecondStartAsksTheFirstToRaise) {
    tvtest::TempDir dir;
    SingleInstance first(SocketIn(dir));
    QSignalSpy raised(&first, &SingleInstance::raiseRequested);
    ASSERT_TRUE(first.isFirstInstance());
    EXPECT_TRUE(first.isFirstInstance());  // asking again changes nothing
    // Nobody but the user may talk to it.
    const QFile::Permissions perms = QFileInfo(first.serverPath()).permissions();
    EXPECT_FALSE(perms &
                 (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));

    {
        // The second instance lives only in this block; its request is counted only after the wait
        // below lets events through.
        SingleInstance second(SocketIn(dir));
        EXPECT_FALSE(second.isFirstInstance());
    }
    EXPECT_TRUE(raised.wait(10000));
    EXPECT_EQ(raised.count(), 1);

    // Every later start is one more request.
    SingleInstance third(SocketIn(dir));
    EXPECT_FALSE(third.isFirstInstance());
    EXPECT_TRUE(raised.wait(10000));
    EXPECT_EQ(raised.count(), 2);
}

// Messages from a plain socket, including a long run of 'r' with no line end, must not raise the
// window; only the request a SingleInstance sends counts.
TEST(SingleInstance, OnlyTheRaiseRequestIsObeyed) {
    tvtest::TempDir dir;
    SingleInstance first(SocketIn(dir));
    QSignalSpy raised(&first, &SingleInstance::raiseRequested);
    ASSERT_TRUE(first.isFirstInstance());

    for (const QByteArray& junk :
         {QByteArray("quit\n"), QByteArray("raise now\n"), QByteArray(200, 'r')}) {
        QLocalSocket socket;
        socket.connectToServer(first.serverPath());
        ASSERT_TRUE(socket.waitForConnected(1000));
        socket.write(junk);
        socket.waitForBytesWritten(1000);
        // The pause gives the server time to read each message before the socket goes away.
        QTest::qWait(100);
        socket.disconnectFromServer();
    }
    // A true request last: once it is obeyed, everything sent before it has
    // been read, however slowly the machine runs.
    {
        SingleInstance later(SocketIn(dir));
        EXPECT_FALSE(later.isFirstInstance());
    }
    EXPECT_TRUE(raised.wait(10000));
    // Any event still queued after the signal would show here as a second count.
    QCoreApplication::processEvents();
    EXPECT_EQ(raised.count(), 1);
}

// A plain file at the socket path, as a crash may leave, must not stop the next start from taking
// the name.
TEST(SingleInstance, ASocketLeftByACrashDoesNotBlockTheStart) {
    tvtest::TempDir dir;
    std::ofstream(dir / "instance") << "left behind";
    SingleInstance first(SocketIn(dir));
    EXPECT_TRUE(first.isFirstInstance());
    SingleInstance second(SocketIn(dir));
    EXPECT_FALSE(second.isFirstInstance());
}

// The running instance keeps its identity in a file beside the server path, with ".identity" added
// and no group or other access. A later start reads it back whatever its own identity is.
TEST(SingleInstance, ALaterStartLearnsWhatTheRunningOneIs) {
    tvtest::TempDir dir;
    auto first = std::make_unique<SingleInstance>(SocketIn(dir));
    first->setIdentity("/home/clerk/payroll data");
    ASSERT_TRUE(first->isFirstInstance());
    const QString identityFile = first->serverPath() + ".identity";
    EXPECT_FALSE(QFileInfo(identityFile).permissions() &
                 (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));
    SingleInstance second(SocketIn(dir));
    second.setIdentity("/elsewhere");
    EXPECT_FALSE(second.isFirstInstance());
    EXPECT_EQ(second.runningIdentity(), "/home/clerk/payroll data");
    // Destroying the first instance is what removes the identity file, so it is held by a
    // unique_ptr.
    first.reset();
    EXPECT_FALSE(QFileInfo::exists(identityFile));
}

// The default name carries the user id, so each user on one machine gets their own instance, and
// the server path built from it is absolute.
TEST(SingleInstance, DefaultNameIsPerUser) {
    const QString name = SingleInstance::DefaultName();
    EXPECT_TRUE(name.contains(QString::number(::getuid())));
    SingleInstance instance;
    EXPECT_TRUE(QFileInfo(instance.serverPath()).isAbsolute());
    EXPECT_TRUE(instance.serverPath().endsWith(name));
}

}  // namespace
}  // namespace tv
