// The reading room's addresses: today's newspapers by date, the site's pages
// and the back-issues message, from a services.ini of the test's own.

#include "net/Services.h"
#include "online/NewspaperLinks.h"
#include "online/ReadingRoomLinks.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kes;

namespace {

// Writes text to services.ini inside dir and loads Services from that one file; a failed write
// stops the whole run through qFatal, because every test here depends on it.
Services servicesWith(const QTemporaryDir &dir, const QByteArray &text)
{
    const QString path = dir.filePath(QStringLiteral("services.ini"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        qFatal("services.ini not written");
    file.close();
    return Services::loadFiles({path});
}

// The site root has no trailing slash, the beijing host has one and takungpao has none; group and
// support supply the back-issues message.
const QByteArray Configured = "[site]\nroot=https://site.example\n"
                              "[reading]\nbeijing=https://bj.example/\ntakungpao=https://tkp.example\ngroup=512800\n"
                              "[mail]\nsupport=help@site.example\n";

} // namespace

class TestReadingRoomLinks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newspaperAddressesForAFixedDay_data()
    {
        // Papers are stored as int, so the data column needs no meta-type for the enum.
        QTest::addColumn<int>("paper");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("address");
        using P = NewspaperLinks::Paper;
        const QDate march5(2025, 3, 5);
        // The row named "button" covers NewYorkTimes, which maps to tnyt.pdf in the pdfjs viewer
        // under the site root.
        QTest::newRow("button") << int(P::NewYorkTimes) << march5
                                << "https://site.example/pdfjs/index.html?file=tnyt.pdf";
        QTest::newRow("guardian") << int(P::Guardian) << march5 << "https://site.example/pdfjs/index.html?file=gu.pdf";
        QTest::newRow("times") << int(P::Times) << march5 << "https://site.example/pdfjs/index.html?file=times.pdf";
        QTest::newRow("wsj") << int(P::WallStreetJournal) << march5
                             << "https://site.example/pdfjs/index.html?file=twj.pdf";
        QTest::newRow("wapo") << int(P::WashingtonPost) << march5
                              << "https://site.example/pdfjs/index.html?file=wapo.pdf";
        // The year folder stays 2024 whatever the day.
        QTest::newRow("beijing 5 March 2025") << int(P::BeijingEvening) << march5
                                              << "https://bj.example/bjwb/mobile/2024/20250305/20250305_m.html#page0";
        // A date in another year changes the dated folder and file name but not the year folder.
        QTest::newRow("beijing new year's eve") << int(P::BeijingEvening) << QDate(2026, 12, 31)
                                                << "https://bj.example/bjwb/mobile/2024/20261231/20261231_m.html#page0";
        // Ta Kung Pao joins its host and a slash, then a yyyyMMdd folder and A1_Screen.pdf; for 9
        // November 2025 that gives /epaper/tkp/20251109/A1_Screen.pdf.
        QTest::newRow("ta kung pao") << int(P::TaKungPao) << QDate(2025, 11, 9)
                                     << "https://tkp.example/epaper/tkp/20251109/A1_Screen.pdf";
        QTest::newRow("more") << int(P::More) << march5 << "https://site.example/freemag";
    }
    void newspaperAddressesForAFixedDay()
    {
        QFETCH(int, paper);
        QFETCH(QDate, day);
        QFETCH(QString, address);
        QTemporaryDir dir;
        const QUrl url = NewspaperLinks::address(NewspaperLinks::Paper(paper), day, servicesWith(dir, Configured));
        // FullyEncoded turns the query and the #page0 fragment into plain text for an exact
        // comparison.
        QCOMPARE(url.toString(QUrl::FullyEncoded), address);
    }

    // The menu holds exactly these seven captions in this order; none of them is the NewYorkTimes
    // paper.
    void newspaperMenuInOrder()
    {
        QStringList captions;
        for (const NewspaperLinks::Item &item : NewspaperLinks::menu())
            captions << item.caption;
        QCOMPARE(captions, (QStringList{"The Guardian (卫报)", "The Times (泰晤士报)",
                                        "The Wall Street Journal (华尔街日报)", "The Washington Post (华盛顿邮报)",
                                        "北京晚报", "香港大公报", "更多报纸..."}));
    }

    // Nothing configured: no address at all, never one on some other host.
    void unconfiguredHostsGiveNoAddress()
    {
        QTemporaryDir dir;
        // Only an empty beijing key and no site root, so papers on the site and on the beijing
        // host both come out invalid.
        const Services none = servicesWith(dir, "[reading]\nbeijing=\n");
        const QDate day(2025, 3, 5);
        for (NewspaperLinks::Paper paper : {NewspaperLinks::Paper::NewYorkTimes, NewspaperLinks::Paper::BeijingEvening,
                                            NewspaperLinks::Paper::TaKungPao, NewspaperLinks::Paper::More})
            QVERIFY(!NewspaperLinks::address(paper, day, none).isValid());
        // A ReadingRoomLinks built from the same Services also gives invalid site pages.
        const ReadingRoomLinks links(none);
        QVERIFY(!links.listeningPage().isValid());
        QVERIFY(!links.neutralPage().isValid());
    }

    // Page addresses are the site root plus fixed paths.
    void sitePagesAndBackIssues()
    {
        QTemporaryDir dir;
        const ReadingRoomLinks links(servicesWith(dir, Configured));
        QCOMPARE(links.listeningPage().toString(), QString("https://site.example/voan.html"));
        QCOMPARE(links.transcript().toString(), QString("https://site.example/voan/mp3/voa.docx"));
        QCOMPARE(links.recording().toString(), QString("https://site.example/voan/mp3/voa.mp3"));
        // The magazines index keeps the double slash that follows the root, while the node page
        // has a single one; both forms are expected as they stand.
        QCOMPARE(links.magazinesIndex().toString(), QString("https://site.example//book/index.html"));
        QCOMPARE(links.magazinesNodePage().toString(), QString("https://site.example/book/index.html"));
        QCOMPARE(links.neutralPage().toString(), QString("https://site.example/1.html"));
        // Group 512800 and the support address are placed into the fixed message text.
        QCOMPARE(links.backIssuesMessage(),
                 QString("请从百度网盘客户端添加群号：512800 查看过期刊物。如发生错误，请邮件至：help@site.example 寻求帮助！"));
    }
};

// GUI-less main, because only URLs and strings are checked.
QTEST_GUILESS_MAIN(TestReadingRoomLinks)
#include "TestReadingRoomLinks.moc"
