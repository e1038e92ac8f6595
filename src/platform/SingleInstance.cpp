/*
 * Keeps one running program per user data folder through a local socket named from that folder.
 * start() takes a lock file, tries to hand its arguments to a program already listening, and
 * otherwise listens itself. The hand-over is one JSON line {"raise":true,"arguments":[...]}
 * answered by "ok\n", after which the listener emits handedOver() with the arguments.
 */
#include "platform/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

namespace kes {

namespace {

constexpr int ConnectMs = 2000;
// The running program may still be loading its catalogue when a hand-over
// arrives; it answers once its event loop runs.
constexpr int AnswerMs = 20000;
constexpr int LockMs = 10000;
const QByteArray Answer = QByteArrayLiteral("ok\n");

QString runtimeDir()
{
    // $XDG_RUNTIME_DIR, or a folder Qt creates for the user alone.
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

} // namespace

QStringList SingleInstance::absolute(const QStringList &arguments)
{
    QStringList result;
    for (const QString &argument : arguments)
        result.append(argument.contains(QStringLiteral("://")) ? argument : QFileInfo(argument).absoluteFilePath());
    return result;
}

SingleInstance::SingleInstance(const QString &key, QObject *parent)
    : QObject(parent)
    , m_key(key)
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::keyFor(const QString &userDataDir)
{
    // The key is "kestrune-" plus the first 16 hex digits of the SHA-1 of the absolute folder
    // path, so each data folder gets its own socket name.
    const QByteArray folder = QDir(userDataDir).absolutePath().toUtf8();
    return QStringLiteral("kestrune-")
           + QString::fromLatin1(QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex().left(16));
}

QString SingleInstance::socketPath() const
{
    return runtimeDir() + QLatin1Char('/') + m_key;
}

SingleInstance::Outcome SingleInstance::start(const QStringList &arguments)
{
    // Without a runtime folder there is no socket path, so the program runs without listening.
    if (runtimeDir().isEmpty()) {
        qWarning("Kestrune: no runtime folder; a second start will not be handed over");
        return Outcome::Running;
    }
    // The lock lives until start() returns, after listen(), so a second start waits until the
    // first one is listening; after 10 seconds without the lock it goes on anyway.
    QLockFile lock(socketPath() + QStringLiteral(".lock"));
    if (!lock.tryLock(LockMs))
        qWarning("Kestrune: %s stays locked; starting on its own", qPrintable(lock.fileName()));
    if (handOver(absolute(arguments)))
        return Outcome::HandedOver;
    if (!listen())
        qWarning("Kestrune: cannot listen on %s: %s", qPrintable(socketPath()), qPrintable(m_server->errorString()));
    return Outcome::Running;
}

bool SingleInstance::handOver(const QStringList &arguments)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(ConnectMs))
        return false;
    QJsonObject message;
    message.insert(QStringLiteral("raise"), true);
    message.insert(QStringLiteral("arguments"), QJsonArray::fromStringList(arguments));
    // The message ends with a newline because the receiver reads whole lines only.
    socket.write(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
    if (!socket.waitForBytesWritten(ConnectMs))
        return false;
    QByteArray answer;
    // Reads until a newline arrives or 20 seconds pass with no data, then expects exactly "ok\n".
    while (!answer.contains('\n') && socket.waitForReadyRead(AnswerMs))
        answer += socket.readAll();
    if (answer != Answer) {
        // Something holds the socket but does not answer: better two programs
        // than none that the user can reach.
        qWarning("Kestrune: the running program did not answer on %s", qPrintable(socketPath()));
        return false;
    }
    return true;
}

bool SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    // The socket is restricted to the current user.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Nothing answered above, so a socket file still there is left over from
    // a program that ended without removing it.
    QLocalServer::removeServer(socketPath());
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { receive(socket); });
            // Data may already be buffered when the connection is taken, so it is read at once as
            // well as on readyRead.
            receive(socket);
        }
    });
    return m_server->listen(socketPath());
}

void SingleInstance::receive(QLocalSocket *socket)
{
    // A message is handled only once its whole line is there; a longer partial message is aborted
    // so it cannot grow without limit.
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > MaxMessageBytes) {
            qWarning("Kestrune: hand-over message too long; ignored");
            socket->abort();
        }
        return;
    }
    const QByteArray line = socket->readLine(MaxMessageBytes);
    const QJsonDocument message = QJsonDocument::fromJson(line);
    if (!message.isObject() || !message.object().value(QStringLiteral("raise")).toBool()) {
        qWarning("Kestrune: unreadable hand-over message; ignored");
        socket->abort();
        return;
    }
    QStringList arguments;
    for (const QJsonValue &value : message.object().value(QStringLiteral("arguments")).toArray()) {
        if (value.isString())
            arguments.append(value.toString());
    }
    // The answer is written and flushed before the signal, so the waiting start can end without
    // waiting for the signal's handlers.
    socket->write(Answer);
    socket->flush();
    Q_EMIT handedOver(arguments);
}

} // namespace kes
