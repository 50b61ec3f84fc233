#pragma once
// One running copy of the program per user.  The first process listens on
// a local socket of the user's own; a later start finds it, asks it to show
// its window and ends.
//
// The socket lives in the user's runtime folder ($XDG_RUNTIME_DIR, or Qt's
// private fallback), is reachable by the user alone, and the only message
// understood is the single line "raise".  A lock file beside it makes the
// look-up and the start of listening one step, so two programs started at
// the same moment cannot both become the first; a socket left behind by a
// crashed process is removed.

#include <QObject>
#include <QString>

class QLocalServer;

namespace tv {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `name` is the socket's name; a relative name is placed in the user's
    // runtime folder, an absolute path is used as given (tests).
    explicit SingleInstance(QString name = DefaultName(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // The socket name of this program for the current user.
    static QString DefaultName();

    // True when no other instance runs: this object then listens for raise
    // requests until it is destroyed.  False when another instance answered;
    // it has been asked to raise its window.
    bool isFirstInstance();

    // What this instance tells later starts about itself once it is the
    // first (the program gives its data root); set before isFirstInstance.
    void setIdentity(const QString& identity) { identity_ = identity; }
    // After isFirstInstance() gave false: what the running instance told
    // about itself; empty when it told nothing.
    QString runningIdentity() const { return runningIdentity_; }

    // Full path of the socket.
    QString serverPath() const { return path_; }

signals:
    // Another start of the program asked this one to show its window.
    void raiseRequested();

private:
    void onNewConnection();

    QString identityPath() const { return path_ + QStringLiteral(".identity"); }

    QString path_;
    QString identity_;
    QString runningIdentity_;
    QLocalServer* server_ = nullptr;
};

}  // namespace tv
