/*
 * Reads the key=value file that the peer start script leaves in the folder named by
 * KES_TEST_STATE. It rereads the file on every lookup and builds peer addresses and fixture paths
 * from it.
 */
#include "TestPeers.h"

#include <QFile>
#include <QHash>
#include <QTest>

namespace {

QHash<QString, QString> readEnv()
{
    QHash<QString, QString> values;
    QFile file(TestPeers::stateDir() + QStringLiteral("/env"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return values;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // eq > 0 skips lines with no '=' and lines that start with one. The value keeps everything
        // after the first '=', including any further '=' signs.
        if (eq > 0)
            values.insert(line.left(eq), line.mid(eq + 1));
    }
    return values;
}

} // namespace

QString TestPeers::stateDir()
{
    return qEnvironmentVariable("KES_TEST_STATE");
}

QString TestPeers::value(const QString &key)
{
    const QString v = readEnv().value(key);
    // A missing file, a missing key or an empty value all end the test process through qFatal,
    // never returning an empty string.
    if (v.isEmpty())
        qFatal("test peer value %s missing: start tests/servers/servers.sh (ctest does it for tests that need peers)",
               qPrintable(key));
    return v;
}

QString TestPeers::httpBase()
{
    return QStringLiteral("http://127.0.0.1:") + value(QStringLiteral("HTTP_PORT"));
}

QString TestPeers::fixture(const QString &relative)
{
    // KES_TEST_FIXTURES is a string literal joined to "/" at compile time.
    return QStringLiteral(KES_TEST_FIXTURES "/") + relative;
}
