/*
 * Tests mail subjects and sending against local SMTP servers. RecommendationForm and MailSubject
 * build subjects as five pieces that MailSubject::join makes into one line. MailSender sends them
 * and emits finished with an error text, which is empty on success. MailCommands adds network
 * checks, prompter messages and notifier notes around the sender. For each test, MailSetup writes
 * services.ini into a fresh folder named by KESTRUNE_DATA_DIR, and reads back the JSON record and
 * .eml file the server stores for each mail. UrlCatcher takes over desktop URL opening.
 * NetworkState forcing is reset after each test.
 */
#include "catalogue/StationTable.h"
#include "collections/StationDraft.h"
#include "net/MailSubmission.h"
#include "net/Services.h"
#include "online/MailCommands.h"
#include "online/MailSender.h"
#include "online/MailSubject.h"
#include "online/RecommendationForm.h"
#include "platform/NetworkState.h"
#include "support/RecordingPrompter.h"
#include "support/TestPeers.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace kes;

namespace {

// Catches the pages and links the program hands to the desktop.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Registers this object for each scheme, so QDesktopServices::openUrl calls the open slot
    // instead of starting a desktop program. The slot is found by its name, "open".
    explicit UrlCatcher(const QStringList &schemes)
        : m_schemes(schemes)
    {
        for (const QString &scheme : m_schemes)
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    // The handlers are removed again, so they never outlive the catcher.
    ~UrlCatcher() override
    {
        for (const QString &scheme : m_schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }
    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl &url) { opened.append(url); }

private:
    QStringList m_schemes;
};

// A user data folder whose services.ini names the local mail server on
// `portKey` and a support mailbox of the test's own.
struct MailSetup {
    QTemporaryDir dir;
    QString mailbox;

    // With trusted false, no [tls] CA file is written, so the server's certificate can't be
    // verified. An empty portKey writes no mail host line at all.
    MailSetup(const QString &name, const QString &portKey, bool trusted = true)
    {
        // Of this run too: the server's folders outlive a test run.
        mailbox = name + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::Id128).left(8)
                  + QStringLiteral("@kestrune.test");
        // The variable belongs to the whole process. If two setups are alive at once, the later
        // one's folder is in effect, and destroying either setup unsets the variable.
        qputenv("KESTRUNE_DATA_DIR", dir.path().toLocal8Bit());
        QByteArray text = "[site]\nroot=https://127.0.0.1:" + TestPeers::value("HTTPS_PORT").toUtf8() + "\n[mail]\n";
        if (!portKey.isEmpty())
            text += "host=127.0.0.1:" + TestPeers::value(portKey).toUtf8() + "\n";
        text += "support=" + mailbox.toUtf8() + "\nuser=" + TestPeers::value("SMTP_USER").toUtf8()
                + "\npassword=" + TestPeers::value("SMTP_PASSWORD").toUtf8() + "\n";
        if (trusted)
            text += "[tls]\ncafile=" + TestPeers::value("TLS_CAFILE").toUtf8() + "\n";
        QFile file(dir.filePath(QStringLiteral("services.ini")));
        if (file.open(QIODevice::WriteOnly))
            file.write(text);
    }
    ~MailSetup() { qunsetenv("KESTRUNE_DATA_DIR"); }

    // This is the folder where the SMTP server stores this mailbox's mails, under SMTP_ROOT.
    QString folder() const { return TestPeers::value(QStringLiteral("SMTP_ROOT")) + QLatin1Char('/') + mailbox; }
    // The records of the mails the server took for this mailbox, in order.
    QList<QJsonObject> received() const
    {
        QList<QJsonObject> records;
        const QFileInfoList files = QDir(folder()).entryInfoList({QStringLiteral("*.json")}, QDir::Files);
        for (const QFileInfo &info : files) {
            QFile file(info.filePath());
            // Files that can't be opened are skipped. A file that isn't valid JSON yields an empty
            // object.
            if (file.open(QIODevice::ReadOnly))
                records.append(QJsonDocument::fromJson(file.readAll()).object());
        }
        return records;
    }
    QByteArray lastMessage() const
    {
        // QDir::Time puts the newest file first. In an empty folder, value(0) is an empty
        // QFileInfo, the open fails and the result is empty.
        const QFileInfoList files = QDir(folder()).entryInfoList({QStringLiteral("*.eml")}, QDir::Files, QDir::Time);
        QFile file(files.value(0).filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// Sends through the sender and waits for its end; returns the error.
QString sendAndWait(MailSender &sender, const QStringList &pieces, bool *continued = nullptr)
{
    // The spy is set up before send. The continuation only raises the flag. After 90 s with no
    // finished signal, the text "no end" is returned, and it is never empty.
    QSignalSpy done(&sender, &MailSender::finished);
    sender.send(pieces, [continued] {
        if (continued)
            *continued = true;
    });
    if (!done.wait(90000))
        return QStringLiteral("no end");
    return done.first().first().toString();
}

Station station(const QString &name, const QString &category)
{
    Station s;
    s.setText(Field::Name, name);
    s.setText(Field::Category, category);
    s.setText(Field::StationKind, Vocab::kAudioStation);
    return s;
}

} // namespace

class TestMail : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Resets the forced network state after every test, so a forced offline or online state
    // doesn't carry over into the next test.
    void cleanup() { NetworkState::force(NetworkState::Forced::No); }

    void subjects_data()
    {
        // Every builder must give exactly five pieces; join then makes them one subject line.
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<QString>("subject");
        RecommendationForm qq;
        qq.stationName = QStringLiteral("中国之声");
        qq.genre = QStringLiteral("新闻");
        qq.contact = QStringLiteral("12345");
        // The nickname was never set and comes out as 热心网友.
        QTest::newRow("station, QQ") << qq.subject({}, {}) << "推荐电台: 中国之声, 新闻, QQ:12345, 热心网友";
        RecommendationForm anonymous = qq;
        anonymous.chooseMethod(RecommendationForm::Method::Anonymous);
        // In anonymous mode the contact piece becomes 匿名推荐:匿名网友. With the nickname cleared, the
        // last piece is empty.
        anonymous.nickname.clear();
        QTest::newRow("anonymous, empty nickname")
            << anonymous.subject({}, {}) << "推荐电台: 中国之声, 新闻, 匿名推荐:匿名网友, ";
        RecommendationForm cloud = qq;
        // For cloud favourites, the two arguments fill the second and third pieces, the station
        // name and genre are not used, and the CR LF is removed from the nickname.
        cloud.setCloudFavouritesOnly(true);
        cloud.nickname = QStringLiteral("老王\r\nBcc: x@evil.test");
        QTest::newRow("cloud favourites, CR LF in the nickname")
            << cloud.subject(QStringLiteral("wang"), QStringLiteral("wang@example.org"))
            << "推荐收藏夹: wang, wang@example.org, , 老王Bcc: x@evil.test";
        QTest::newRow("dead station") << MailSubject::deadStation(QStringLiteral("经济之声"))
                                      << "电台:  经济之声   已失效！";
        QTest::newRow("submission") << MailSubject::stationSubmission(
            QStringLiteral("wang"), QStringLiteral("我的台"), QStringLiteral("中国"),
            QStringLiteral("http://127.0.0.1/live"), QStringLiteral("华语"))
                                    << "wang 添加电台：我的台, 中国, http://127.0.0.1/live, 华语";
    }
    void subjects()
    {
        QFETCH(QStringList, pieces);
        QFETCH(QString, subject);
        QCOMPARE(pieces.size(), 5);
        QCOMPARE(MailSubject::join(pieces), subject);
    }

    void theServerGetsTheSubjectOverTlsWithTheLogin()
    {
        MailSetup setup(QStringLiteral("round-trip"), QStringLiteral("SMTP_PORT"));
        RecordingPrompter prompter;
        MailSender sender;
        // Long enough for several encoded words, with a line break to drop.
        const QString name = QString(QStringLiteral("中文电台名称𝄞abc")).repeated(6);
        bool continued = false;
        QCOMPARE(sendAndWait(sender, MailSubject::deadStation(name + QStringLiteral("\r\n")), &continued), QString());
        // The continuation runs on success as well as on failure.
        QVERIFY(continued);
        QVERIFY(prompter.messages.isEmpty());

        const QList<QJsonObject> mails = setup.received();
        QCOMPARE(mails.size(), 1);
        const QJsonObject &mail = mails.first();
        QCOMPARE(mail.value("subject").toString(), "电台:  " + name + "   已失效！");
        // The support mailbox is both sender and recipient, and the record shows TLS was used and
        // the SMTP_USER login.
        QCOMPARE(mail.value("from").toString(), setup.mailbox);
        QCOMPARE(mail.value("to").toVariant().toStringList(), QStringList{setup.mailbox});
        QVERIFY(mail.value("tls").toBool());
        QCOMPARE(mail.value("login").toString(), TestPeers::value("SMTP_USER"));
        // Every header line keeps to the 78 characters mail allows.
        for (const QByteArray &line : setup.lastMessage().split('\n'))
            QVERIFY2(line.size() <= 79, line.constData());
    }

    void failuresShowTheOneMessageAndTheCallerGoesOn_data()
    {
        QTest::addColumn<QString>("portKey");
        QTest::addColumn<bool>("trusted");
        // The four rows are: a server that refuses the login, a server without STARTTLS, an
        // untrusted certificate, and no mail host at all.
        QTest::newRow("login refused") << "SMTP_REFUSING_PORT" << true;
        QTest::newRow("no STARTTLS, so no login") << "SMTP_PLAIN_PORT" << true;
        QTest::newRow("certificate not trusted") << "SMTP_PORT" << false;
        QTest::newRow("no server configured") << "" << true;
    }
    void failuresShowTheOneMessageAndTheCallerGoesOn()
    {
        QFETCH(QString, portKey);
        QFETCH(bool, trusted);
        MailSetup setup(QStringLiteral("failure"), portKey, trusted);
        RecordingPrompter prompter;
        MailSender sender;
        bool continued = false;
        // Each failure gives a non-empty error, still runs the continuation, shows only
        // FailureText with the error icon, and delivers nothing.
        QVERIFY(!sendAndWait(sender, MailSubject::deadStation(QStringLiteral("x")), &continued).isEmpty());
        QVERIFY(continued);
        QCOMPARE(prompter.texts(), QStringList{MailSender::FailureText});
        QCOMPARE(prompter.messages.first().icon, Prompter::Icon::Error);
        QVERIFY(setup.received().isEmpty());
    }

    void theEncodedSubjectHasNoLineBreakOfItsOwn()
    {
        // The CR LF is removed before the text becomes one UTF-8 base64 encoded word. The mailbox
        // check refuses line breaks and query parts, but accepts dots, plus tags and subdomains.
        const QByteArray subject = MailSubmission::encodedSubject(QStringLiteral("a\r\nSubject: b"));
        QCOMPARE(subject, QByteArray("=?UTF-8?B?") + QByteArray("aSubject: b").toBase64() + "?=");
        QVERIFY(!MailSubmission::isUsableMailbox(QStringLiteral("a@b.test>\r\nRCPT TO:<c@d.test")));
        QVERIFY(!MailSubmission::isUsableMailbox(QStringLiteral("a@b.test?attach=/etc/passwd")));
        QVERIFY(MailSubmission::isUsableMailbox(QStringLiteral("first.last+tag@mail.example.org")));
    }

    void deadStationReportThanksAfterTheMail()
    {
        MailSetup setup(QStringLiteral("dead-station"), QStringLiteral("SMTP_PORT"));
        RecordingPrompter prompter;
        StationTable stations;
        stations.setRows({station(QStringLiteral("音乐之声"), QStringLiteral("音乐"))});
        MailCommands commands(stations);
        // The spy watches the commands' own sender, and the second wait below also relies on it.
        QSignalSpy done(&commands.sender(), &MailSender::finished);
        commands.reportDeadStation();
        QVERIFY(done.wait(90000));
        QCOMPARE(setup.received().value(0).value("subject").toString(), "电台:  音乐之声   已失效！");
        QCOMPARE(prompter.texts(), QStringList{MailCommands::ReportedText});
        // The thanks come after the mail and are shown topmost.
        QVERIFY(prompter.messages.first().topmost);

        // A failed mail is reported, and the thanks still follow.
        MailSetup refusing(QStringLiteral("dead-station-refused"), QStringLiteral("SMTP_REFUSING_PORT"));
        // Clearing the messages keeps only this round's texts for the check below; done.wait waits
        // for the next finished signal.
        prompter.messages.clear();
        commands.reportDeadStation();
        QVERIFY(done.wait(90000));
        // The failure message comes first, then the thanks.
        QCOMPARE(prompter.texts(), (QStringList{MailSender::FailureText, MailCommands::ReportedText}));
    }

    void recommendationChecksBeforeItSends()
    {
        MailSetup setup(QStringLiteral("recommend"), QStringLiteral("SMTP_PORT"));
        RecordingPrompter prompter;
        RecordingNotifier notifier;
        StationTable stations;
        MailCommands commands(stations);
        RecommendationForm form;
        form.stationName = QStringLiteral("中国之声");
        form.genre = QStringLiteral("新闻");

        // An empty contact: a beep and the warning named after the method.
        form.chooseMethod(RecommendationForm::Method::Skype);
        // With an empty Skype contact the form is refused before anything is sent: one beep and a
        // warning that names the method.
        QVERIFY(!commands.recommend(form, {}, {}));
        QCOMPARE(prompter.texts(), QStringList{"Skype:的内容不能为空！或者请使用匿名推荐功能！"});
        QCOMPARE(prompter.messages.last().icon, Prompter::Icon::Warning);
        QCOMPARE(prompter.beeps.size(), 1);

        form.chooseMethod(RecommendationForm::Method::QQ);
        form.contact = QStringLiteral("10001");
        NetworkState::force(NetworkState::Forced::Offline);
        QVERIFY(!commands.recommend(form, {}, {}));
        QCOMPARE(prompter.texts().last(), MailCommands::OfflineText);
        QVERIFY(prompter.messages.last().topmost);
        // When offline, nothing is queued and the offline text is shown topmost.
        QCOMPARE(commands.sender().pending(), 0);

        NetworkState::force(NetworkState::Forced::Online);
        QSignalSpy done(&commands.sender(), &MailSender::finished);
        QVERIFY(commands.recommend(form, {}, {}));
        // recommend returns true once the mail is queued, and the note waits for finished.
        QVERIFY(notifier.notes.isEmpty()); // the announcement follows the mail
        QVERIFY(done.wait(90000));
        QCOMPARE(notifier.notes.size(), 1);
        QCOMPARE(notifier.notes.first().title, MailCommands::RecommendedText);
        // The note has the thanks as its title and an empty text.
        QCOMPARE(notifier.notes.first().text, QString());
        QCOMPARE(setup.received().value(0).value("subject").toString(), "推荐电台: 中国之声, 新闻, QQ:10001, 热心网友");
    }

    void submissionNeedsTheNetwork()
    {
        MailSetup setup(QStringLiteral("submission"), QStringLiteral("SMTP_PORT"));
        RecordingPrompter prompter;
        StationTable stations;
        MailCommands commands(stations);
        StationDraft draft;
        draft.name = QStringLiteral("我的台");
        draft.country = QStringLiteral("中国");
        draft.address = QStringLiteral("http://127.0.0.1/live");
        draft.language = QStringLiteral("华语");
        NetworkState::force(NetworkState::Forced::Offline);
        commands.submitStation(QStringLiteral("wang"), draft);
        // Offline, the submission shows only the offline text and queues nothing.
        QCOMPARE(prompter.texts(), QStringList{MailCommands::OfflineText});
        QCOMPARE(commands.sender().pending(), 0);

        NetworkState::force(NetworkState::Forced::Online);
        QSignalSpy done(&commands.sender(), &MailSender::finished);
        commands.submitStation(QStringLiteral("wang"), draft);
        QVERIFY(done.wait(90000));
        QCOMPARE(setup.received().value(0).value("subject").toString(),
                 "wang 添加电台：我的台, 中国, http://127.0.0.1/live, 华语");
    }

    void contactingTheRecommender_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("contact");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("clipboard");
        // Columns: kind, contact, expected prompter text, expected opened URL, expected clipboard.
        // A Skype or mail contact that contains '?' opens nothing, QQ copies the number and says
        // so, and an unknown kind does nothing.
        QTest::newRow("anonymous") << "匿名推荐"
                                   << "匿名网友"
                                   << "匿名推荐不提供任何联系方式！"
                                   << ""
                                   << "";
        QTest::newRow("skype") << "Skype"
                               << "live:radio.fan"
                               << ""
                               << "skype:live:radio.fan?call"
                               << "";
        QTest::newRow("mail") << "电子邮件"
                              << "fan@example.org"
                              << ""
                              << "mailto:fan@example.org"
                              << "";
        QTest::newRow("mail with parameters") << "电子邮件"
                                              << "fan@example.org?attach=/etc/passwd"
                                              << ""
                                              << ""
                                              << "";
        QTest::newRow("skype with parameters") << "Skype"
                                               << "fan?chat&blob=x"
                                               << ""
                                               << ""
                                               << "";
        QTest::newRow("QQ") << "QQ"
                            << "10001"
                            << "已将QQ号码复制到剪切板中。"
                            << ""
                            << "10001";
        QTest::newRow("unknown kind") << "微信"
                                      << "fan"
                                      << ""
                                      << ""
                                      << "";
    }
    void contactingTheRecommender()
    {
        QFETCH(QString, kind);
        QFETCH(QString, contact);
        QFETCH(QString, message);
        QFETCH(QString, opened);
        QFETCH(QString, clipboard);
        RecordingPrompter prompter;
        UrlCatcher catcher({QStringLiteral("skype"), QStringLiteral("mailto")});
        // The clipboard is emptied first, so only the QQ row leaves a value there.
        QGuiApplication::clipboard()->setText(QString());
        StationTable stations;
        MailCommands commands(stations);
        commands.contactRecommender(kind, contact);
        QCOMPARE(prompter.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        // At most one URL is opened.
        QCOMPARE(catcher.opened.size(), opened.isEmpty() ? 0 : 1);
        if (!opened.isEmpty())
            QCOMPARE(catcher.opened.first().toString(), opened);
        QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    }

    void feedbackAndForumPages()
    {
        // With no port key there is no mail host; both pages come from the [site] root alone.
        MailSetup setup(QStringLiteral("pages"), QString());
        UrlCatcher catcher({QStringLiteral("https")});
        StationTable stations;
        MailCommands commands(stations);
        commands.openFeedbackPage();
        commands.openForum();
        const QString root = "https://127.0.0.1:" + TestPeers::value("HTTPS_PORT");
        QCOMPARE(catcher.opened.size(), 2);
        // The feedback page opens first, then the forum, both under /bbs/ on the site root.
        QCOMPARE(catcher.opened.at(0).toString(), root + "/bbs/?forum-3.htm");
        QCOMPARE(catcher.opened.at(1).toString(), root + "/bbs/index.php");
    }
};

QTEST_MAIN(TestMail)
#include "TestMail.moc"
