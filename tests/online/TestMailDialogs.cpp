/*
 * Tests, against a local mail server, the main window's mail-related menu entries and the mail
 * sent by the recommendation dialog and the custom-station editor. init writes a services.ini that
 * points mail at the local server and at a fresh mailbox, seeds one station, opens the window and
 * forces the network online. cleanup undoes the forcing and resets the fixture. Each sending test
 * spies on the mail sender's finished signal and waits for it. It then reads back the subjects the
 * server stored as JSON files in that mailbox's folder.
 */
#include "app/CustomStationDialog.h"
#include "app/GridMenu.h"
#include "app/MainWindow.h"
#include "app/RecommendationDialog.h"
#include "app/TrayMenu.h"
#include "online/MailCommands.h"
#include "platform/NetworkState.h"
#include "support/TestPeers.h"
#include "support/WindowFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

#include <memory>

using namespace kes;

namespace {

// The subjects the local mail server took for `mailbox`.
QStringList receivedSubjects(const QString &mailbox)
{
    QStringList subjects;
    // The server keeps one JSON file per message under SMTP_ROOT/<mailbox>. A file that cannot be
    // opened is skipped, and a folder that does not exist yields an empty list.
    const QDir folder(TestPeers::value(QStringLiteral("SMTP_ROOT")) + QLatin1Char('/') + mailbox);
    for (const QFileInfo &info : folder.entryInfoList({QStringLiteral("*.json")}, QDir::Files)) {
        QFile file(info.filePath());
        if (file.open(QIODevice::ReadOnly))
            subjects.append(QJsonDocument::fromJson(file.readAll()).object().value("subject").toString());
    }
    return subjects;
}

} // namespace

class TestMailDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_app.prepare();
        // Id128 gives 32 hex digits and left(8) keeps the first eight. Each test function
        // therefore gets its own mailbox, so subjects sent by an earlier test never appear in a
        // later one's list.
        m_mailbox = QStringLiteral("dialogs-") + QUuid::createUuid().toString(QUuid::Id128).left(8)
                    + QStringLiteral("@kestrune.test");
        QFile ini(m_app.dataPath(QStringLiteral("services.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // The support address is m_mailbox, which is where the tests look for mail. The [tls]
        // cafile lets the mail client accept the local server's certificate.
        ini.write("[mail]\nhost=127.0.0.1:" + TestPeers::value("SMTP_PORT").toUtf8() + "\nsupport=" + m_mailbox.toUtf8()
                  + "\nuser=" + TestPeers::value("SMTP_USER").toUtf8()
                  + "\npassword=" + TestPeers::value("SMTP_PASSWORD").toUtf8()
                  + "\n[tls]\ncafile=" + TestPeers::value("TLS_CAFILE").toUtf8() + "\n");
        ini.close();
        // The station must be written before open() so the window loads it at start.
        QVERIFY(m_app.writeStations({WindowFixture::audioStation("中国之声", "http://127.0.0.1:9/a.mp3")}));
        QVERIFY(m_app.open());
        // The window treats the network as up whatever the host's state. cleanup sets Forced::No
        // again before the fixture is reset.
        NetworkState::force(NetworkState::Forced::Online);
    }
    void cleanup()
    {
        NetworkState::force(NetworkState::Forced::No);
        m_app.reset();
    }

    void menuEntries()
    {
        QStringList grid;
        for (const QAction *item : m_app.window->gridMenu()->actions())
            grid.append(item->text());
        // The report entry must exist and not be first. It is followed by the auto-locate entry
        // and then by exactly these five entries in this order.
        const qsizetype report = grid.indexOf("啊偶！电台放不了！");
        QVERIFY(report > 0);
        QVERIFY(grid.at(report + 1).startsWith("下次启动后自动定位到"));
        QCOMPARE(grid.mid(report + 2, 5),
                 (QStringList{"扫二维码进行收听...", "清空收藏夹", "彻底删除电台", "我要推荐...", "诊断电台"}));

        const QList<QAction *> tray = m_app.window->trayMenu()->actions();
        // The about submenu is the action just before the exit item. If the exit item is missing,
        // indexOf gives -1, the index becomes -2 and value() returns null, which the next check
        // catches.
        const QAction *about = tray.value(tray.indexOf(m_app.window->trayMenu()->exitItem()) - 1);
        QVERIFY(about && about->menu());
        QCOMPARE(about->text(), QString("关于 Kestrune"));
        QStringList entries;
        for (const QAction *item : about->menu()->actions())
            entries.append(item->text());
        QVERIFY(entries.contains("进入论坛") && entries.contains("意见反馈"));
        QVERIFY(entries.indexOf("进入论坛") < entries.indexOf("意见反馈"));
    }

    void recommendationDialogRules()
    {
        // The dialog is built on the window's mail commands with a station name, a genre and two
        // empty trailing arguments. 269 is its full height.
        RecommendationDialog dialog(m_app.window->mail(), "中国之声", "新闻", {}, {});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.windowTitle(), QString("Kestrune - 我要推荐"));
        QCOMPARE(dialog.stationNameBox()->text(), QString("中国之声"));
        QVERIFY(dialog.genreBox()->isReadOnly());
        QCOMPARE(dialog.nicknameBox()->text(), QString("热心网友"));
        QCOMPARE(dialog.height(), 269);

        // QQ numbers take digits only; other methods take any text.
        QCOMPARE(dialog.contactLabel()->text(), QString("QQ:"));
        // The digit-only rule drops the letters, so typing "12ab3" leaves "123".
        QTest::keyClicks(dialog.contactBox(), "12ab3");
        QCOMPARE(dialog.contactBox()->text(), QString("123"));
        // Changing the method relabels the contact field and clears what was typed.
        dialog.methodBox()->setCurrentText("Skype");
        QCOMPARE(dialog.contactLabel()->text(), QString("Skype:"));
        QCOMPARE(dialog.contactBox()->text(), QString());
        QTest::keyClicks(dialog.contactBox(), "radio.fan");
        QCOMPARE(dialog.contactBox()->text(), QString("radio.fan"));
        // The anonymous method fills in a fixed placeholder and locks the field.
        dialog.methodBox()->setCurrentText("匿名推荐");
        QCOMPARE(dialog.contactLabel()->text(), QString("匿名推荐:"));
        QCOMPARE(dialog.contactBox()->text(), QString("匿名网友"));
        QVERIFY(!dialog.contactBox()->isEnabled());
        dialog.methodBox()->setCurrentText("电子邮件");
        QCOMPARE(dialog.contactLabel()->text(), QString("电子邮件:"));
        QVERIFY(dialog.contactBox()->isEnabled());

        // An empty contact: a beep, the warning, and the dialog stays.
        dialog.recommendButton()->click();
        QCOMPARE(m_app.prompter->texts(), QStringList{"电子邮件:的内容不能为空！或者请使用匿名推荐功能！"});
        QCOMPARE(m_app.prompter->beeps.size(), 1);
        QVERIFY(dialog.isVisible());

        // Only the cloud favourites: the top strip alone, anonymous.
        dialog.cloudOnlyBox()->setChecked(true);
        QCOMPARE(dialog.height(), 48);
        QCOMPARE(dialog.methodBox()->currentText(), QString("匿名推荐"));
        QVERIFY(!dialog.methodBox()->isVisible());
        QVERIFY(dialog.recommendButton()->isVisible());
        dialog.cloudOnlyBox()->setChecked(false);
        QCOMPARE(dialog.height(), 269);
        QVERIFY(dialog.methodBox()->isVisible());

        dialog.cloudOnlyBox()->setChecked(true);
        QSignalSpy sent(&m_app.window->mail().sender(), &MailSender::finished);
        // The dialog is accepted and hidden at once while the mail is still being sent. That is
        // why the spy waits afterwards.
        dialog.recommendButton()->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(sent.wait(90000));
        // The first argument of finished is an error text, which is empty on success. The stored
        // subject has empty fields and the default nickname last.
        QCOMPARE(sent.first().first().toString(), QString());
        QCOMPARE(receivedSubjects(m_mailbox), QStringList{"推荐收藏夹: , , , 热心网友"});
    }

    void theCustomEditorSubmitsTheStation()
    {
        std::unique_ptr<CustomStationDialog> editor(m_app.window->createCustomStationEditor());
        QVERIFY(editor->mailOption()->isEnabled());
        editor->nameBox()->setText("我的台");
        editor->addressBox()->setText("http://127.0.0.1:9/mine.mp3");
        editor->mailOption()->setChecked(true);
        // Country and language are whatever the combo boxes start on, so the expected subject
        // takes them from the editor rather than fixing them.
        const QString country = editor->countryBox()->currentText();
        const QString language = editor->languageBox()->currentText();
        QSignalSpy sent(&m_app.window->mail().sender(), &MailSender::finished);
        // With the mail option checked, saving sends a subject that starts with a space and lists
        // name, country, address and language in that order.
        editor->save();
        QVERIFY(sent.wait(90000));
        QCOMPARE(receivedSubjects(m_mailbox),
                 QStringList{" 添加电台：我的台, " + country + ", http://127.0.0.1:9/mine.mp3, " + language});
    }

private:
    // Prepared and opened in init and reset in cleanup. It gives access to the window and the
    // recording prompter.
    WindowFixture m_app;
    QString m_mailbox;
};

QTEST_MAIN(TestMailDialogs)
#include "TestMailDialogs.moc"
