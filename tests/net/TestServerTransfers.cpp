/*
 * Runs downloads and uploads against the local test peers: an HTTPS site and FTP servers, plain
 * and with explicit TLS, whose ports, account and folders come from TestPeers. Each test writes
 * its own services.ini through servicesFor and takes addresses and transfer options from Services.
 * Results are checked on the server's disk under ftpRoot. The tests cover a round trip with size
 * reporting, failures that must leave no file, FTP path segments that cannot leave their folder,
 * and certificate checks against the configured authority.
 */
#include "net/Download.h"
#include "net/Services.h"
#include "net/Upload.h"
#include "support/TestPeers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kes;

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// services.ini naming the local web site and one of the FTP servers.
Services servicesFor(const QTemporaryDir &dir, const QString &ftpPortKey, bool trustTestAuthority = true)
{
    const QString ini = dir.filePath(QStringLiteral("services.ini"));
    QByteArray text = "[site]\nroot=https://127.0.0.1:" + TestPeers::value("HTTPS_PORT").toUtf8() + "\n";
    text += "[ftp]\nhost=127.0.0.1:" + TestPeers::value(ftpPortKey).toUtf8() + "\n";
    text += "user=" + TestPeers::value("FTP_USER").toUtf8() + "\npassword=" + TestPeers::value("FTP_PASSWORD").toUtf8()
            + "\n";
    // Without the [tls] cafile the test authority is not named, and the refusal case in the HTTPS
    // test depends on that.
    if (trustTestAuthority)
        text += "[tls]\ncafile=" + TestPeers::value("TLS_CAFILE").toUtf8() + "\n";
    writeFile(ini, text);
    return Services::loadFiles({ini});
}

QString ftpRoot()
{
    return TestPeers::value(QStringLiteral("FTP_ROOT"));
}

} // namespace

class TestServerTransfers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ftpDownloadAndUploadPlainAndOverTls_data()
    {
        QTest::addColumn<QString>("portKey");
        QTest::newRow("plain") << "FTP_PORT";
        QTest::newRow("explicit TLS") << "FTPS_PORT";
    }
    void ftpDownloadAndUploadPlainAndOverTls()
    {
        QFETCH(QString, portKey);
        QTemporaryDir dir;
        const Services services = servicesFor(dir, portKey);
        // 200000 bytes followed by the port key, so the plain and TLS rows each move a payload of
        // their own.
        const QByteArray content = QByteArray(200000, 'x') + portKey.toUtf8();
        QVERIFY(writeFile(ftpRoot() + "/wwwroot/download/cn/" + portKey + ".bin", content));

        qint64 lastTotal = 0;
        const Download::Result got
            = Download::fetch(services.ftpUrl("wwwroot/download/cn/" + portKey + ".bin"), dir.filePath("got.bin"),
                              services.ftpOptions(), [&](qint64 total, qint64) { lastTotal = total; });
        QVERIFY2(got.ok, qPrintable(got.error));
        QCOMPARE(readAll(dir.filePath("got.bin")), content);
        QCOMPARE(lastTotal, qint64(content.size())); // the server's SIZE answer

        // The upload's remote folder is made on disk first, because Upload::put does not create
        // folders, as ftpFailuresAreReported checks.
        QVERIFY(QDir().mkpath(ftpRoot() + "/wwwroot/uSeR/cn/" + portKey));
        const Download::Result sent = Upload::put(
            dir.filePath("got.bin"), services.ftpUrl("wwwroot/uSeR/cn/" + portKey + "/up.bin"), services.ftpOptions());
        QVERIFY2(sent.ok, qPrintable(sent.error));
        QCOMPARE(readAll(ftpRoot() + "/wwwroot/uSeR/cn/" + portKey + "/up.bin"), content);
    }

    void ftpFailuresAreReported()
    {
        QTemporaryDir dir;
        const Services services = servicesFor(dir, "FTP_PORT");
        // A missing remote file leaves no local file behind.
        const Download::Result missing = Download::fetch(services.ftpUrl("wwwroot/download/cn/none.cds"),
                                                         dir.filePath("none.cds"), services.ftpOptions());
        QVERIFY(!missing.ok);
        QVERIFY(!QFile::exists(dir.filePath("none.cds")));

        // An upload never creates the remote folder.
        QVERIFY(writeFile(dir.filePath("a.cds"), "data"));
        const Download::Result noFolder = Upload::put(
            dir.filePath("a.cds"), services.ftpUrl("wwwroot/uSeR/cn/nobody@example.org/a.cds"), services.ftpOptions());
        QVERIFY(!noFolder.ok);
        // Checked directly on the server's disk, not through FTP.
        QVERIFY(!QFileInfo::exists(ftpRoot() + "/wwwroot/uSeR/cn/nobody@example.org"));

        // A wrong password is refused.
        TransferOptions wrong = services.ftpOptions();
        wrong.password = QStringLiteral("wrong");
        // Whether or not the round-trip test has placed this file, the login must fail and the
        // call with it.
        QVERIFY(!Download::fetch(services.ftpUrl("wwwroot/download/cn/FTP_PORT.bin"), dir.filePath("x"), wrong).ok);
    }

    void ftpPathsStayInTheirFolder()
    {
        QTemporaryDir dir;
        const Services services = servicesFor(dir, "FTP_PORT");
        // Dot and dot-dot segments make ftpUrl return an invalid address rather than a normalized
        // one.
        QVERIFY(!services.ftpUrl("wwwroot/uSeR/cn/../x/shoucang.cds").isValid());
        QVERIFY(!services.ftpUrl("wwwroot/uSeR/cn/./shoucang.cds").isValid());
        // Slashes, percent signs and line ends inside a segment stay inside it.
        const QUrl odd = services.ftpUrl("wwwroot/uSeR/cn/a%2F..%0D%0ADELE x/f");
        QVERIFY(odd.isValid());
        // Five slashes mean /wwwroot/uSeR/cn/<segment>/f, so the encoded slash inside the segment
        // did not split it.
        QCOMPARE(odd.path(QUrl::FullyEncoded).count('/'), 5);
        // The input's percent signs are encoded in turn (%2F becomes %252F, %0D becomes %250D), so
        // the server sees literal text and no line break, and the space becomes %20.
        QVERIFY(odd.path(QUrl::FullyEncoded).contains("a%252F..%250D%250ADELE%20x"));
        // Nothing configured: no address.
        QVERIFY(!Services::loadFiles({}).ftpUrl("wwwroot/download/cn/rd.cds").isValid());
        // With no files loaded, neither the FTP address nor the site address exists.
        QVERIFY(!Services::loadFiles({}).siteUrl("/cn1.xml").isValid());
    }

    void httpsIsVerifiedAgainstTheConfiguredAuthority()
    {
        QTemporaryDir dir;
        const Services trusting = servicesFor(dir, "FTP_PORT");
        // With the test authority trusted, the site's page arrives over HTTPS.
        const Download::Result got
            = Download::fetch(trusting.siteUrl("/index.html"), dir.filePath("index.html"), trusting.webOptions());
        QVERIFY2(got.ok, qPrintable(got.error));
        QVERIFY(readAll(dir.filePath("index.html")).contains("kestrune test site"));
        // The web site's transfers never carry the FTP account.
        QVERIFY(trusting.webOptions().user.isEmpty() && trusting.webOptions().password.isEmpty());

        QTemporaryDir other;
        // The same site without the configured authority: verification must fail and no index.html
        // is written.
        const Services untrusting = servicesFor(other, "FTP_PORT", false);
        const Download::Result refused
            = Download::fetch(untrusting.siteUrl("/index.html"), other.filePath("index.html"), untrusting.webOptions());
        QVERIFY(!refused.ok);
        QVERIFY(!QFile::exists(other.filePath("index.html")));
    }
};

QTEST_GUILESS_MAIN(TestServerTransfers)
#include "TestServerTransfers.moc"
