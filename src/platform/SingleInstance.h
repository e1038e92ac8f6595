#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

namespace kes {

// One running program per user data folder, so that two programs never write
// the same files. The first start listens on a local socket in the user's
// runtime folder ($XDG_RUNTIME_DIR, private to the user); a later start
// connects, hands over its arguments and ends. A local socket needs no session
// bus (the program also runs where there is none) and keeps the hand-over
// apart from the desktop's media-player name on the bus.
//
// The check and the start of listening happen under a lock file beside the
// socket, so two programs started at the same moment cannot both become the
// running one, and a socket left behind by a crashed program is replaced.
//
// Messages: one line of compact JSON, {"raise":true,"arguments":[...]}, at
// most MaxMessageBytes; the running program answers "ok\n". UI thread only.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 MaxMessageBytes = 64 * 1024;

    enum class Outcome {
        Running,    // this process is the running program
        HandedOver, // another program runs and has taken the arguments: end now
    };

    // `key` names the socket: one per user data folder (keyFor()).
    explicit SingleInstance(const QString &key, QObject *parent = nullptr);
    ~SingleInstance() override;

    static QString keyFor(const QString &userDataDir);
    // The socket's path in the runtime folder.
    QString socketPath() const;

    // Becomes the running program, or hands `arguments` to the one that runs.
    // Arguments without a scheme ("…://") are file paths and are made absolute
    // against this process's working folder first. When no socket can be set
    // up this process runs on its own (the reason goes to the log).
    Outcome start(const QStringList &arguments);
    // Arguments without a scheme made absolute against the working folder.
    static QStringList absolute(const QStringList &arguments);

Q_SIGNALS:
    // A later start asks for the window and hands over its arguments.
    void handedOver(const QStringList &arguments);

private:
    bool handOver(const QStringList &arguments);
    bool listen();
    void receive(QLocalSocket *socket);

    QString m_key;
    QLocalServer *m_server = nullptr;
};

} // namespace kes
