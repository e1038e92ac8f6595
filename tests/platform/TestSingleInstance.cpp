// One running program per user data folder: the running side of the hand-over
// (the later start is a second process, see the program test).

#include "platform/SingleInstance.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace kes;

// Drives a SingleInstance from the running side only, sending it messages through its local socket
// as a later start would.
class TestSingleInstance : public QObject {
    Q_OBJECT

    QTemporaryDir m_runtime;

    // What the running program answers to one message.
    QByteArray send(SingleInstance &running, const QByteArray &message)
    {
        // A fresh socket per message, so each exchange starts on a new connection.
        QLocalSocket socket;
        socket.connectToServer(running.socketPath());
        // This marker never equals an expected answer, so a failed connection shows up in the
        // comparison.
        if (!socket.waitForConnected(2000))
            return "not connected";
        socket.write(message);
        QByteArray answer;
        // Whatever arrived in time is the answer (nothing for a refused message).
        (void)QTest::qWaitFor(
            [&] {
                answer += socket.readAll();
                // An answer ends with a newline. A refused message gets none, so the wait also
                // ends when the running side closes the connection, or after 5 s.
                return answer.contains('\n') || socket.state() != QLocalSocket::ConnectedState;
            },
            5000);
        return answer;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // XDG_RUNTIME_DIR is set to an owner-only temporary folder for the whole test case, before
        // any SingleInstance is made.
        QFile(m_runtime.path()).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
    }

    void keysFollowTheDataFolder()
    {
        // A trailing slash names the same folder and so gives the same key.
        QCOMPARE(SingleInstance::keyFor("/home/a/.local/share/Kestrune"),
                 SingleInstance::keyFor("/home/a/.local/share/Kestrune/"));
        QVERIFY(SingleInstance::keyFor("/home/a/data") != SingleInstance::keyFor("/home/b/data"));
        // Keys carry a fixed prefix whatever the folder.
        QVERIFY(SingleInstance::keyFor("/x").startsWith("kestrune-"));
    }

    // A socket file left behind by a program that crashed does not keep the
    // next one from running and listening.
    void aLeftoverSocketIsReplaced()
    {
        // Each test uses its own folder name, so its key and socket differ from those of the other
        // tests.
        SingleInstance running(SingleInstance::keyFor("/data/leftover"));
        QFile leftover(running.socketPath());
        // An ordinary empty file is left at the socket path before start is called.
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        leftover.close();
        QCOMPARE(running.start({}), SingleInstance::Outcome::Running);
        QCOMPARE(send(running, "{\"raise\":true,\"arguments\":[]}\n"), QByteArray("ok\n"));
    }

    void messagesAreAnsweredOrRefused_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("arguments"); // none: no hand-over
        QTest::addRow("raise only") << QByteArray("{\"raise\":true,\"arguments\":[]}\n") << QByteArray("ok\n")
                                    << QStringList();
        QTest::addRow("files") << QByteArray("{\"raise\":true,\"arguments\":[\"/m/一.mp3\",\"/m/b c.ogg\"]}\n")
                               << QByteArray("ok\n") << QStringList{"/m/一.mp3", "/m/b c.ogg"};
        // "-" marks rows where handedOver must not be emitted. An empty list still means a
        // hand-over, as in "raise only".
        QTest::addRow("not json") << QByteArray("raise please\n") << QByteArray() << QStringList{"-"};
        QTest::addRow("no raise") << QByteArray("{\"arguments\":[\"/m/a.mp3\"]}\n") << QByteArray() << QStringList{"-"};
        // Longer than MaxMessageBytes by 10 bytes and without a newline, so it is refused with no
        // answer.
        QTest::addRow("too long") << QByteArray(SingleInstance::MaxMessageBytes + 10, 'x') << QByteArray()
                                  << QStringList{"-"};
    }
    void messagesAreAnsweredOrRefused()
    {
        QFETCH(QByteArray, message);
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, arguments);
        // The data tag goes into the key, so each row listens on its own socket.
        SingleInstance running(SingleInstance::keyFor(QString("/data/") + QTest::currentDataTag()));
        QCOMPARE(running.start({}), SingleInstance::Outcome::Running);
        // The spy exists before the message is sent, so an emission during send is counted.
        QSignalSpy handed(&running, &SingleInstance::handedOver);
        QCOMPARE(send(running, message), answer);
        if (arguments == QStringList{"-"}) {
            QCOMPARE(handed.size(), 0);
        } else {
            QCOMPARE(handed.size(), 1);
            // The first argument of the single emission holds the handed-over arguments, with
            // non-ASCII characters and spaces unchanged.
            QCOMPARE(handed.first().first().toStringList(), arguments);
        }
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "TestSingleInstance.moc"
