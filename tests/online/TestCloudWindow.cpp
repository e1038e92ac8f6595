// The cloud favourites in the real main window: the toolbar's "云端备份"
// dialog uploading and downloading over the local FTP server, the user
// profile on the settings window's basic page, and the shared list's preview.

#include "app/BackupPreviewDialog.h"
#include "app/CloudFavouritesDialog.h"
#include "app/SettingsDialog.h"
#include "app/UserProfileBox.h"
#include "catalogue/CdsFormat.h"
#include "support/TestPeers.h"
#include "support/WindowFixture.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace kes;

namespace {

// The user's mailbox picks the upload folder in cloudFolder, and kSupport is written into
// services.ini as the support mailbox that sharedList is built from. kWait is 60000 ms and bounds
// each wait for a network round trip.
const QString kMailbox = QStringLiteral("cloud-window@example.org");
const QString kSupport = QStringLiteral("shared-window@example.org");
constexpr int kWait = 60000;

QString cloudFolder()
{
    return TestPeers::value(QStringLiteral("FTP_ROOT")) + QStringLiteral("/wwwroot/uSeR/cn/") + kMailbox;
}

// Builds the path of the shared list file under HTTP_ROOT for the support mailbox. The preview
// test writes this file itself.
QString sharedList()
{
    return TestPeers::value(QStringLiteral("HTTP_ROOT")) + QStringLiteral("/uSeR/cn/") + kSupport
           + QStringLiteral("/sc.cds");
}

} // namespace

class TestCloudWindow : public QObject {
    Q_OBJECT
    WindowFixture m_fixture;
    // A new notifier is made for each test, so the indexes notes[0] and notes[1] count only this
    // test's notes, in the order they arrived.
    std::unique_ptr<RecordingNotifier> m_notifier;

private Q_SLOTS:
    void init()
    {
        // prepare comes first because the stations and services.ini below are written into the
        // folder it sets up, and open at the end reads them.
        m_fixture.prepare();
        Station favourite = WindowFixture::audioStation(QStringLiteral("云台"), QStringLiteral("http://127.0.0.1/a"));
        // Only this station carries the favourite mark, so the favourites node holds exactly one
        // record. The upload count of 1 and the import count of 1 both rest on this.
        favourite.setText(Field::Favourite, QStringLiteral("★"));
        QVERIFY(m_fixture.writeStations(
            {favourite, WindowFixture::audioStation(QStringLiteral("地面台"), QStringLiteral("http://127.0.0.1/b"))}));
        QFile services(m_fixture.dataPath(QStringLiteral("services.ini")));
        QVERIFY(services.open(QIODevice::WriteOnly));
        // Every address, port and credential comes from TestPeers, so the window talks to
        // whichever local HTTPS and FTP servers the run started. The [mail] support entry sets
        // kSupport, which decides where the shared list is looked up.
        services.write("[site]\nroot=https://127.0.0.1:" + TestPeers::value("HTTPS_PORT").toUtf8()
                       + "\n[tls]\ncafile=" + TestPeers::value("TLS_CAFILE").toUtf8() + "\n[ftp]\nhost=127.0.0.1:"
                       + TestPeers::value("FTP_PORT").toUtf8() + "\nuser=" + TestPeers::value("FTP_USER").toUtf8()
                       + "\npassword=" + TestPeers::value("FTP_PASSWORD").toUtf8()
                       + "\n[mail]\nsupport=" + kSupport.toUtf8() + "\n");
        services.close();
        m_notifier = std::make_unique<RecordingNotifier>();
        QVERIFY(m_fixture.open());
    }

    void cleanup()
    {
        m_fixture.reset();
        m_notifier.reset();
    }

    void cleanupTestCase()
    {
        // The uploaded folder and the shared list live on the servers' disks, outside the fixture,
        // so they are removed once after all tests.
        QDir(cloudFolder()).removeRecursively();
        QDir(QFileInfo(sharedList()).absolutePath()).removeRecursively();
    }

    void uploadAndDownloadFromTheToolbar()
    {
        // The test creates the mailbox's cloud folder itself before the upload.
        QVERIFY(QDir().mkpath(cloudFolder()));
        Settings &settings = m_fixture.session->settings();
        // The greeting is built from the user name, and the mailbox picks the cloud folder.
        settings.setValue(SettingKey::UserName, QStringLiteral("小明"));
        settings.setValue(SettingKey::UserMailbox, kMailbox);
        MainWindow &window = *m_fixture.window;
        QToolButton *button = window.cloudButton();
        QCOMPARE(button->toolTip(), QStringLiteral("云端备份"));
        QCOMPARE(button->parentWidget()->layout()->indexOf(button), 0); // first of the toolbar

        button->click();
        CloudFavouritesDialog *dialog = window.cloudDialog();
        QTRY_VERIFY(dialog->isVisible());
        QVERIFY(dialog->isModal());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("上传 | 下载收藏夹"));
        QCOMPARE(dialog->greeting()->text(), QStringLiteral("您好，小明"));
        QVERIFY(dialog->findChild<QGroupBox *>()->title() == QStringLiteral("您可以进行以下操作："));
        QCOMPARE(m_fixture.session->stations().count(), 1); // the favourites node
        // The screenshot goes to the temp folder for a person to look at; nothing compares it.
        dialog->grab().save(QDir::temp().filePath(QStringLiteral("kestrune-cloud-dialog.png")));

        dialog->uploadButton()->click();
        // The dialog closes as soon as the upload is asked for, before the server answers. The
        // only sign that the upload ended is the note, which may take up to kWait to arrive.
        QVERIFY(!dialog->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(m_notifier->notes.size(), 1, kWait);
        QCOMPARE(m_notifier->notes[0].text, QStringLiteral("共上传了1条记录。"));
        QVERIFY(!dialog->isVisible());
        // The uploaded list holds one row, the single favourite.
        QCOMPARE(CdsFormat::load(cloudFolder() + "/shoucang.cds").rows.size(), std::size_t(1));

        button->click();
        QTRY_VERIFY(dialog->isVisible());
        // The download brings back the same one record the upload just sent.
        dialog->downloadButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(m_notifier->notes.size(), 2, kWait);
        QCOMPARE(m_notifier->notes[1].title, QStringLiteral("收藏夹同步成功!"));
        QCOMPARE(m_notifier->notes[1].text, QStringLiteral("共导入了1条记录。"));
        QVERIFY(!dialog->isVisible());
        QVERIFY(!m_fixture.prompter->texts().join('\n').contains(QStringLiteral("失败")));
        // The imported station already exists, so the table still has its two rows and the
        // prompter shows no failure text.
        QCOMPARE(m_fixture.session->stations().rowCount(), 2); // found, not added
    }

    void mailboxOnTheBasicPage()
    {
        MainWindow &window = *m_fixture.window;
        auto *profile = window.settingsDialog()->page(SettingsDialog::BasicPage)->findChild<UserProfileBox *>();
        QVERIFY(profile);
        Settings &settings = m_fixture.session->settings();
        profile->nameEdit()->setText(QStringLiteral("小红"));
        // The name edit writes through to the settings at once, with no commit call.
        QCOMPARE(settings.stringValue(SettingKey::UserName), QStringLiteral("小红"));

        // Remembering the current message count lets the later checks look only at messages added
        // from here on.
        const qsizetype before = m_fixture.prompter->messages.size();
        profile->mailboxEdit()->setText(QStringLiteral("../x"));
        // "../x" is refused: commitMailbox returns false, one format warning is shown, the setting
        // stays empty and the edit is cleared.
        QVERIFY(!profile->commitMailbox());
        QCOMPARE(m_fixture.prompter->texts().mid(before),
                 QStringList{QStringLiteral("邮箱地址格式不正确，请重新输入！")});
        QVERIFY(settings.stringValue(SettingKey::UserMailbox).isEmpty());
        QVERIFY(profile->mailboxEdit()->text().isEmpty());

        // Without a mailbox the download stops with its warning.
        window.cloudButton()->click();
        QTRY_VERIFY(window.cloudDialog()->isVisible());
        window.cloudDialog()->downloadButton()->click();
        // The two new messages are the format warning from above and the download's warning, which
        // comes last. The dialog stays open until reject closes it.
        QCOMPARE(m_fixture.prompter->messages.size(), before + 2);
        QCOMPARE(m_fixture.prompter->messages.last().icon, Prompter::Icon::Warning);
        QVERIFY(window.cloudDialog()->isVisible());
        window.cloudDialog()->reject();

        profile->mailboxEdit()->setText(QStringLiteral(" ") + kMailbox);
        // The leading space is trimmed on commit, so the stored mailbox equals kMailbox.
        QVERIFY(profile->commitMailbox());
        QCOMPARE(settings.stringValue(SettingKey::UserMailbox), kMailbox);
        window.settingsDialog()->prepareOpen();
        window.settingsDialog()->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.settingsDialog()));
        // The settings dialog is shown only to take a screenshot of the basic page.
        window.settingsDialog()->grab().save(QDir::temp().filePath(QStringLiteral("kestrune-basic-page.png")));
        window.settingsDialog()->reject();
    }

    // A right press on "共享收藏夹": the preview window in its shared mode.
    void sharedListPreview()
    {
        QString error;
        QVERIFY(QDir().mkpath(QFileInfo(sharedList()).absolutePath()));
        QVERIFY(CdsFormat::save(
            sharedList(),
            {WindowFixture::audioStation(QStringLiteral("共享甲"), QStringLiteral("http://127.0.0.1/c")),
             WindowFixture::audioStation(QStringLiteral("共享乙"), QStringLiteral("http://127.0.0.1/d"))},
            &error));
        QString title;
        QStringList names;
        // The preview dialog is modal and runs its own event loop inside press, so no code after
        // press runs while it is open. A 50 ms timer finds the dialog, reads its title and first
        // column, and rejects it so that press can return.
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto *dialog = qobject_cast<BackupPreviewDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            title = dialog->windowTitle();
            for (int row = 0; row < dialog->list()->rowCount(); ++row)
                names.append(dialog->list()->item(row, 0)->text());
            dialog->reject();
        });
        poll.start(50);
        m_fixture.session->sharedFavourites().press(QStringLiteral("共享收藏夹"), Qt::RightButton);
        // The title is set only inside the timer's lambda, so a non-empty title shows the dialog
        // was seen.
        QTRY_VERIFY_WITH_TIMEOUT(!title.isEmpty(), kWait);
        QCOMPARE(title, QStringLiteral("预览共享收藏夹内容"));
        // The rows appear in the order they were saved.
        QCOMPARE(names, (QStringList{QStringLiteral("共享甲"), QStringLiteral("共享乙")}));
    }
};

QTEST_MAIN(TestCloudWindow)
#include "TestCloudWindow.moc"
