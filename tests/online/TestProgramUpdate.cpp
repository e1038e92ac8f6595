/*
 * Tests the program update path with a local site: reading the update description, comparing build
 * numbers, the check that downloads the description, the installer that downloads a program,
 * checks its SHA-256 and swaps it in, the update dialog, and fetching the user manual. UpdateSite
 * supplies the site, its services.ini text, file helpers and hashing. servicesOf turns that text
 * into Services, and jobFor builds an installer job aimed at an Installation's program. An
 * Installation is a temporary folder holding a shell script that prints "old". Its runOutput and
 * entries show afterwards which script is in place and which files remain.
 */
#include "UpdateSite.h"
#include "app/ProgramUpdateDialog.h"
#include "net/Services.h"
#include "online/ProgramUpdateCheck.h"
#include "online/ProgramUpdateInstaller.h"
#include "online/UserManual.h"
#include "support/RecordingPrompter.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace kes;
using Outcome = ProgramUpdateCheck::Outcome;

namespace {

// The two scripts differ only in what they print, so running the installed file shows which one is
// in place.
const QByteArray OldProgram = "#!/bin/sh\necho old\n";
const QByteArray NewProgram = "#!/bin/sh\necho new\n";

// An installation folder of the test's own holding a small executable.
struct Installation {
    QTemporaryDir dir;
    QString program() const { return dir.filePath(QStringLiteral("kestrune")); }

    Installation()
    {
        UpdateSite::write(program(), OldProgram);
        // The script needs execute bits so runOutput can start it.
        QFile::setPermissions(program(), QFile::permissions(program()) | QFile::ExeOwner | QFile::ExeUser);
    }
    // What the file prints when run: proves it is in place and executable.
    QString runOutput(const QString &path) const
    {
        QProcess process;
        process.start(path, {});
        // If the process cannot start or does not finish within 10 s, the output read is whatever
        // was printed so far (empty if the process never started), and the comparison then fails.
        process.waitForFinished(10000);
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }
    // Hidden files are listed too, so a leftover dot-file from an install would break the expected
    // list.
    QStringList entries() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }
};

Services servicesOf(const UpdateSite &site, const QTemporaryDir &dir)
{
    // The services.ini lives in the caller's temporary folder.
    const QString ini = dir.filePath(QStringLiteral("services.ini"));
    UpdateSite::write(ini, site.servicesIni());
    return Services::loadFiles({ini});
}

ProgramUpdateInstaller::Job jobFor(const UpdateSite &site, const Services &services, const QString &program,
                                   const QByteArray &sha256Hex)
{
    ProgramUpdateInstaller::Job job;
    job.programPath = program;
    // The program is fetched over FTP from wwwroot/download/cn/ plus the site's program name.
    job.source = services.ftpUrl(QStringLiteral("wwwroot/download/cn/") + site.programName());
    job.options = services.ftpOptions();
    // The hex text is decoded to raw bytes. Empty hex gives an empty checksum, which the "no
    // checksum" row expects to fail.
    job.sha256 = QByteArray::fromHex(sha256Hex);
    // The running build names the kept copy of the old program: with 920 it is kestrune.920.
    job.runningBuild = 920;
    return job;
}

// Makes a folder one this process cannot write; false where that cannot be
// done (a super-user is stopped only by the immutable attribute).
bool makeReadOnly(const QString &folder)
{
    // Write bits are removed first. For root, mode bits do not stop writing, so the immutable
    // attribute is set as well. If chattr fails the function returns false, and otherwise the
    // result rests on whether the folder now reads as not writable.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadUser | QFile::ExeUser);
    if (geteuid() == 0 && QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), folder}) != 0)
        return false;
    return !QFileInfo(folder).isWritable();
}

void makeWritable(const QString &folder)
{
    // The immutable attribute is cleared first because it also blocks permission changes. Without
    // this, the chmod that follows would fail.
    if (geteuid() == 0)
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), folder});
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser
                                      | QFile::WriteUser | QFile::ExeUser);
}

} // namespace

class TestProgramUpdate : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // From these rows, the dotted parts are joined as digits. "9.2.0" becomes 920, "9.10.0"
    // becomes 9100 (above 930), "9.2" is padded to 920 (below 921) and "0.1.0" becomes 10 (below
    // 11). A version that does not read gives NoOffer.
    void buildNumbersAreComparedAsNumbers_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QByteArray>("offered");
        QTest::addColumn<Outcome>("outcome");
        QTest::newRow("equal is not newer") << "9.2.0" << QByteArray("920") << Outcome::UpToDate;
        QTest::newRow("larger number") << "9.2.0" << QByteArray("1000") << Outcome::Newer;
        QTest::newRow("smaller number") << "9.2.0" << QByteArray("919") << Outcome::UpToDate;
        QTest::newRow("9.10.0 is 9100, not below 930") << "9.10.0" << QByteArray("930") << Outcome::UpToDate;
        QTest::newRow("missing parts count as 0") << "9.2" << QByteArray("921") << Outcome::Newer;
        // The offered number is read with surrounding spaces and newlines trimmed.
        QTest::newRow("spaces around the number") << "0.1.0" << QByteArray(" 11\n ") << Outcome::Newer;
        QTest::newRow("running version unreadable") << "nine" << QByteArray("1000") << Outcome::NoOffer;
        QTest::newRow("running version with a suffix") << "9.2.0-rc1" << QByteArray("1000") << Outcome::NoOffer;
    }
    void buildNumbersAreComparedAsNumbers()
    {
        QFETCH(QString, version);
        QFETCH(QByteArray, offered);
        QFETCH(Outcome, outcome);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("update.xml"));
        // 64 'a' characters make a well-formed hex checksum, so only the build number varies
        // between rows.
        QVERIFY(UpdateSite::write(path, UpdateSite::description(offered, "9.3", "notes", QByteArray(64, 'a'))));
        const ProgramUpdateCheck::Result result
            = ProgramUpdateCheck::evaluate(path, ProgramUpdateCheck::buildNumber(version));
        QCOMPARE(result.outcome, outcome);
        // This also checks that the test program's own version parses to a build number.
        QVERIFY(ProgramUpdateCheck::runningBuildNumber().has_value()); // the program's own version reads
    }

    // Per these rows, the root's children are read by position: build, name, notes, checksum.
    // Element names are ignored and extra children are allowed. The build must be direct integer
    // text, and the checksum must be 64 hex digits: 63 digits fail, and so do 63 digits plus a
    // 'g'.
    void descriptionsThatDoNotReadOfferNothing_data()
    {
        const QByteArray sum = UpdateSite::sha256Hex("x");
        const QByteArray good = UpdateSite::description("1000", "9.3", "a\nb", sum);
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("offered");
        QTest::newRow("good") << good << true;
        QTest::newRow("read by position, names ignored")
            << QByteArray("<r><z>1000</z><y>n</y><x>t</x><w>" + sum + "</w><v>extra</v></r>") << true;
        QTest::newRow("not XML") << QByteArray("<html><body>404</body>") << false;
        QTest::newRow("plain text") << QByteArray("version 1000") << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("cut short") << good.left(good.size() - 20) << false;
        QTest::newRow("three elements: no checksum")
            << QByteArray("<r><a>1000</a><b>n</b><c>t</c></r>") << false;
        QTest::newRow("two elements") << QByteArray("<r><a>1000</a><b>n</b></r>") << false;
        QTest::newRow("number not an integer") << UpdateSite::description("9.3.0", "n", "t", sum) << false;
        QTest::newRow("number empty") << UpdateSite::description("", "n", "t", sum) << false;
        QTest::newRow("number inside a child element")
            << QByteArray("<r><a><n>1000</n></a><b>n</b><c>t</c><d>" + sum + "</d></r>") << false;
        QTest::newRow("checksum too short") << UpdateSite::description("1000", "n", "t", sum.left(63)) << false;
        QTest::newRow("checksum not hex")
            << UpdateSite::description("1000", "n", "t", QByteArray(63, 'a') + "g") << false;
    }
    void descriptionsThatDoNotReadOfferNothing()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, offered);
        const std::optional<ProgramUpdateOffer> offer = ProgramUpdateOffer::parse(content);
        QCOMPARE(offer.has_value(), offered);
        if (offered) {
            QCOMPARE(offer->build, 1000);
            // The checksum is compared as the raw 32 bytes of SHA-256 of "x", not as hex text.
            QCOMPARE(offer->sha256, QCryptographicHash::hash("x", QCryptographicHash::Sha256));
        }
    }

    void releaseNotesKeepTheirLines()
    {
        // The entity in the name is resolved. The CDATA notes keep their markup literally and keep
        // their newline.
        const std::optional<ProgramUpdateOffer> offer = ProgramUpdateOffer::parse(UpdateSite::description(
            "1000", "Kestrune 9.3 &amp; more", "<![CDATA[1. <b>faster</b>\n2. fixes]]>", QByteArray(64, 'F')));
        QVERIFY(offer);
        QCOMPARE(offer->name, QStringLiteral("Kestrune 9.3 & more"));
        QCOMPARE(offer->notes, QStringLiteral("1. <b>faster</b>\n2. fixes"));
    }

    void theCheckReadsTheSitesDescription()
    {
        UpdateSite site;
        QTemporaryDir dir;
        const Services services = servicesOf(site, dir);
        QVERIFY(site.putDescription(UpdateSite::description("1000", "9.3", "notes", UpdateSite::sha256Hex("p"))));
        const QString saved = dir.filePath(QStringLiteral("Kes/update.xml"));

        ProgramUpdateCheck check;
        QSignalSpy finished(&check, &ProgramUpdateCheck::finished);
        QVERIFY(check.start(services.siteUrl(QStringLiteral("/update.xml")), services.webOptions(), saved, 920));
        // A second start while the first check is running is refused.
        QVERIFY(!check.start(services.siteUrl(QStringLiteral("/update.xml")), services.webOptions(), saved, 920));
        QVERIFY(finished.wait(20000));
        const auto result = finished.at(0).at(0).value<ProgramUpdateCheck::Result>();
        QCOMPARE(result.outcome, Outcome::Newer);
        QCOMPARE(result.offer.name, QStringLiteral("9.3"));
        QCOMPARE(result.runningBuild, 920);
        // The description's saved copy sits at Kes/update.xml in the temporary folder.
        QVERIFY(QFile::exists(saved)); // the callers decide when it goes

        // No file on the site, or no site configured: the download fails.
        QCOMPARE(ProgramUpdateCheck::run(services.siteUrl(QStringLiteral("/none/update.xml")), services.webOptions(),
                                         dir.filePath(QStringLiteral("other.xml")), 920)
                     .outcome,
                 Outcome::DownloadFailed);
        QCOMPARE(ProgramUpdateCheck::run(QUrl(), services.webOptions(), saved, 920).outcome, Outcome::DownloadFailed);
    }

    void aVerifiedProgramReplacesTheOldOneWhichIsKept()
    {
        UpdateSite site;
        QTemporaryDir config;
        const Services services = servicesOf(site, config);
        // The script is padded with a 300000-byte shell comment so the download is large enough to
        // report progress. The comment leaves the script's output as "new".
        const QByteArray content = NewProgram + "# " + QByteArray(300000, 'x') + "\n";
        QVERIFY(site.putProgram(content));
        Installation installation;
        // A file kept by an earlier update of the same build gives way.
        const QString kept = installation.dir.filePath(QStringLiteral("kestrune.920"));
        QVERIFY(UpdateSite::write(kept, "stale"));

        ProgramUpdateInstaller installer;
        QSignalSpy progress(&installer, &ProgramUpdateInstaller::progress);
        QSignalSpy finished(&installer, &ProgramUpdateInstaller::finished);
        QVERIFY(installer.start(jobFor(site, services, installation.program(), UpdateSite::sha256Hex(content))));
        // A second start is refused while the first install is running.
        QVERIFY(!installer.start(jobFor(site, services, installation.program(), UpdateSite::sha256Hex(content))));
        QVERIFY(finished.wait(30000));
        const auto result = finished.at(0).at(0).value<ProgramUpdateInstaller::Result>();
        QVERIFY2(result.outcome == ProgramUpdateInstaller::Outcome::Installed, qPrintable(result.error));
        QVERIFY(!progress.isEmpty());
        // The second argument of the last progress signal equals the full file size.
        QCOMPARE(progress.last().at(1).toLongLong(), qint64(content.size()));

        QCOMPARE(UpdateSite::read(installation.program()), content);
        QCOMPARE(installation.runOutput(installation.program()), QStringLiteral("new"));
        // The stale kept file is replaced by the old program, which still runs and prints "old".
        QCOMPARE(UpdateSite::read(kept), OldProgram);
        QCOMPARE(installation.runOutput(kept), QStringLiteral("old"));
        QCOMPARE(installation.entries(), QStringList({"kestrune", "kestrune.920"})); // no temporary file left
    }

    void failuresLeaveTheOldProgramInPlace_data()
    {
        QTest::addColumn<QByteArray>("remote"); // empty: no remote file
        QTest::addColumn<QByteArray>("sha256Hex");
        QTest::newRow("checksum mismatch") << NewProgram << UpdateSite::sha256Hex("another file");
        QTest::newRow("no checksum") << NewProgram << QByteArray();
        QTest::newRow("no remote file") << QByteArray() << UpdateSite::sha256Hex(NewProgram);
    }
    // replace runs the install synchronously. Each failing row must leave the folder with only the
    // original script, which still prints "old".
    void failuresLeaveTheOldProgramInPlace()
    {
        QFETCH(QByteArray, remote);
        QFETCH(QByteArray, sha256Hex);
        UpdateSite site;
        QTemporaryDir config;
        const Services services = servicesOf(site, config);
        if (!remote.isEmpty())
            QVERIFY(site.putProgram(remote));
        Installation installation;
        const ProgramUpdateInstaller::Result result
            = ProgramUpdateInstaller::replace(jobFor(site, services, installation.program(), sha256Hex));
        QCOMPARE(result.outcome, ProgramUpdateInstaller::Outcome::Failed);
        QCOMPARE(installation.entries(), QStringList({"kestrune"}));
        QCOMPARE(installation.runOutput(installation.program()), QStringLiteral("old"));
    }

    void aReadOnlyInstallationIsNotTouched()
    {
        UpdateSite site;
        QTemporaryDir config;
        const Services services = servicesOf(site, config);
        QVERIFY(site.putProgram(NewProgram));
        Installation installation;
        const bool readOnly = makeReadOnly(installation.dir.path());
        // The guard restores write access on every exit, including QSKIP and failed checks, so
        // QTemporaryDir can remove the folder.
        auto restore = qScopeGuard([&] { makeWritable(installation.dir.path()); });
        if (!readOnly)
            QSKIP("this system cannot make a folder read-only for this user");
        const auto job = jobFor(site, services, installation.program(), UpdateSite::sha256Hex(NewProgram));
        QCOMPARE(ProgramUpdateInstaller::replace(job).outcome, ProgramUpdateInstaller::Outcome::ReadOnly);

        // The window says so in plain words and fetches nothing.
        RecordingPrompter prompter;
        // The offer's checksum is the job's own. The prompter created above records the one
        // message the dialog shows.
        ProgramUpdateDialog dialog(ProgramUpdateOffer{1000, "9.3", "notes", job.sha256}, job, nullptr);
        dialog.updateButton()->click();
        QCOMPARE(prompter.messages.size(), 1);
        QVERIFY(prompter.messages.at(0).text.contains(QStringLiteral("无法在程序内更新")));
        QCOMPARE(prompter.messages.at(0).caption, QStringLiteral("提示信息"));
        // After the refusal the button stays enabled and no file is created.
        QVERIFY(dialog.updateButton()->isEnabled());
        QCOMPARE(installation.entries(), QStringList({"kestrune"}));
    }

    void theUpdateWindow()
    {
        UpdateSite site;
        QTemporaryDir config;
        const Services services = servicesOf(site, config);
        QVERIFY(site.putProgram(NewProgram));
        Installation installation;
        RecordingPrompter prompter;
        QWidget opener;
        opener.move(300, 200);
        // The checksum is of other content, so the downloaded program fails its check.
        auto job = jobFor(site, services, installation.program(), UpdateSite::sha256Hex("not the file"));
        ProgramUpdateDialog dialog(ProgramUpdateOffer{1000, "Kestrune 9.3 <b>", "1. 更快\n2. 修正", job.sha256}, job,
                                   &opener);

        QCOMPARE(dialog.windowTitle(), QStringLiteral("更新 Kestrune"));
        QCOMPARE(dialog.size(), QSize(521, 110));
        // The opener is at (300, 200) and the dialog lands at (480, 340), an offset of (180, 140).
        QCOMPARE(dialog.pos(), QPoint(480, 340));
        QVERIFY(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
        // Plain text format shows "<b>" in the offer name literally instead of as markup.
        QCOMPARE(dialog.prompt()->text(), QStringLiteral("发现Kestrune 9.3 <b>新版本，是否更新？"));
        QCOMPARE(dialog.prompt()->textFormat(), Qt::PlainText);
        QCOMPARE(dialog.details()->toPlainText(), QStringLiteral("1. 更快\n2. 修正"));
        QVERIFY(dialog.details()->isReadOnly());
        // The details button toggles the height between 110 and 337 and switches its own label
        // each time.
        dialog.detailsButton()->click();
        QCOMPARE(dialog.size(), QSize(521, 337));
        QCOMPARE(dialog.detailsButton()->text(), QStringLiteral("隐藏详细信息"));
        dialog.detailsButton()->click();
        QCOMPARE(dialog.size(), QSize(521, 110));
        QCOMPARE(dialog.detailsButton()->text(), QStringLiteral("查看详细信息"));

        // A file that fails its check: the message, the window stays, the
        // old program stays.
        QSignalSpy installed(&dialog, &ProgramUpdateDialog::installed);
        dialog.show();
        dialog.updateButton()->click();
        // The button stays disabled while the download runs and is enabled again after the
        // failure.
        QVERIFY(!dialog.updateButton()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!prompter.messages.isEmpty(), 30000);
        QCOMPARE(prompter.messages.at(0).text, QStringLiteral("下载出错,请至官网下载最新版本！"));
        QCOMPARE(prompter.messages.at(0).caption, QStringLiteral("提示信息"));
        QVERIFY(dialog.isVisible() && dialog.updateButton()->isEnabled());
        QVERIFY(installed.isEmpty());
        QCOMPARE(installation.entries(), QStringList({"kestrune"}));

        // The right file: in place, announced, and the program is to start it.
        ProgramUpdateDialog good(ProgramUpdateOffer{1000, "9.3", "", QByteArray::fromHex(UpdateSite::sha256Hex(NewProgram))},
                                 jobFor(site, services, installation.program(), UpdateSite::sha256Hex(NewProgram)),
                                 &opener);
        QSignalSpy goodInstalled(&good, &ProgramUpdateDialog::installed);
        good.updateButton()->click();
        QVERIFY(goodInstalled.wait(30000));
        QCOMPARE(goodInstalled.at(0).at(0).toString(), installation.program());
        QCOMPARE(prompter.messages.last().text, QStringLiteral("更新已完成，即将运行最新版。"));
        QCOMPARE(prompter.messages.last().caption, QStringLiteral("Kestrune"));
        QVERIFY(prompter.messages.last().topmost);
        QCOMPARE(good.progressBar()->value(), good.progressBar()->maximum());
        QCOMPARE(installation.runOutput(installation.program()), QStringLiteral("new"));
    }

    void theUserManualIsFetchedIntoItsFolder()
    {
        UpdateSite site;
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("services.ini"));
        // The manual name, with a space and non-ASCII characters, comes from the [manual] section
        // appended to the site's ini text.
        UpdateSite::write(ini, site.servicesIni() + "[manual]\nfile=Kestrune 手册.pdf\n");
        const Services services = Services::loadFiles({ini});
        const QString name = UserManual::fileName(services);
        QCOMPARE(name, QStringLiteral("Kestrune 手册.pdf"));
        site.made << site.root();
        QVERIFY(UpdateSite::write(site.root() + '/' + name, "%PDF-1.4 manual"));

        UserManual manual;
        QSignalSpy finished(&manual, &UserManual::finished);
        const QString target = dir.filePath(name);
        // fetch reports only whether it started. The second argument of finished is an error text,
        // which is empty on success.
        QVERIFY(manual.fetch(UserManual::address(services, name), services.webOptions(), target));
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.at(0).at(1).toString(), QString());
        QCOMPARE(UpdateSite::read(target), QByteArray("%PDF-1.4 manual"));

        // A missing manual is an error and saves nothing.
        QVERIFY(manual.fetch(UserManual::address(services, QStringLiteral("none.pdf")), services.webOptions(),
                             dir.filePath(QStringLiteral("none.pdf"))));
        QVERIFY(finished.wait(20000));
        // The second emission carries a non-empty error, and no file is created at the target.
        QVERIFY(!finished.at(1).at(1).toString().isEmpty());
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("none.pdf"))));

        // Names that would leave the folders are refused; none named: the default.
        for (const char *bad : {"../x.pdf", "a/b.pdf", ".."}) {
            UpdateSite::write(dir.filePath(QStringLiteral("bad.ini")), QByteArray("[manual]\nfile=") + bad + "\n");
            QCOMPARE(UserManual::fileName(Services::loadFiles({dir.filePath(QStringLiteral("bad.ini"))})), QString());
        }
        QCOMPARE(UserManual::fileName(Services::loadFiles({})), QStringLiteral("Kestrune.pdf"));
    }
};

QTEST_MAIN(TestProgramUpdate)
#include "TestProgramUpdate.moc"
