/*
 * Checks DatabaseNews against news XML built here and against version strings. parse reads the ten
 * direct children of the root element into text accessors, and it returns an empty optional when
 * the document is not well-formed XML or a required child is missing. isNewer compares the server
 * version with the installed version as numbers and gives no answer when either one can't be read.
 * Each _data slot feeds rows into the test slot of the same name.
 */
#include "online/DatabaseNews.h"

#include <QTest>

using namespace kes;

namespace {

// A news file with the ten elements; `replace` swaps one line of it.
QByteArray newsFile(const QByteArray &from = {}, const QByteArray &to = {})
{
    // This is the base document whose values the other rows vary. QByteArray::replace swaps every
    // occurrence of `from`, and each call here uses a pattern that occurs only once.
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<news>\n"
                     "<people>12345</people>\n"
                     "<local>https://geo.example.org/ip</local>\n"
                     "<version>202400211</version>\n"
                     "<number>10001</number>\n"
                     "<web>https://www.example.org</web>\n"
                     "<name>小王</name>\n"
                     "<title>共享收藏夹</title>\n"
                     "<qq>QQ</qq>\n"
                     "<genre>新闻台</genre>\n"
                     "<memo>新增电台 12 个</memo>\n"
                     "</news>\n";
    // The default call passes an empty `from` and gets the base document back unchanged.
    if (!from.isEmpty())
        xml.replace(from, to);
    return xml;
}

} // namespace

class TestDatabaseNews : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void goodFileGivesEveryValue()
    {
        const std::optional<DatabaseNews> news = DatabaseNews::parse(newsFile());
        QVERIFY(news);
        // Some accessors are named differently from their elements: location reads <local>,
        // serverVersion reads <version>, contact reads <number> and contactKind reads <qq>.
        QCOMPARE(news->people(), QStringLiteral("12345"));
        QCOMPARE(news->location(), QStringLiteral("https://geo.example.org/ip"));
        QCOMPARE(news->serverVersion(), QStringLiteral("202400211"));
        QCOMPARE(news->contact(), QStringLiteral("10001"));
        QCOMPARE(news->web(), QStringLiteral("https://www.example.org"));
        QCOMPARE(news->name(), QStringLiteral("小王"));
        QCOMPARE(news->title(), QStringLiteral("共享收藏夹"));
        QCOMPARE(news->contactKind(), QStringLiteral("QQ"));
        QCOMPARE(news->genre(), QStringLiteral("新闻台"));
        QCOMPARE(news->memo(), QStringLiteral("新增电台 12 个"));
    }

    void otherShapesOfTheFile_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QString>("title");
        // The document element's name is not checked, so <root> parses as well as <news>.
        QTest::newRow("any document element name")
            << newsFile("<news>", "<root>").replace("</news>", "</root>") << true << "共享收藏夹";
        // The title is moved before <people> and given a different value, which shows that values
        // are found by element name and not by position.
        QTest::newRow("elements in another order")
            << newsFile("<title>共享收藏夹</title>\n", "").replace("<people>", "<title>央广</title><people>") << true
            << "央广";
        // When a name appears twice, the first element wins.
        QTest::newRow("the first of two same names")
            << newsFile("<qq>QQ</qq>", "<qq>QQ</qq><title>second</title>") << true << "共享收藏夹";
        // An empty element still parses and gives an empty string; only an element that is
        // entirely absent fails.
        QTest::newRow("empty title") << newsFile("<title>共享收藏夹</title>", "<title/>") << true << "";
        QTest::newRow("missing element") << newsFile("<memo>新增电台 12 个</memo>\n", "") << false << "";
        // A <memo> nested inside another element is not a direct child, so the document counts as
        // missing it.
        QTest::newRow("element only deeper down")
            << newsFile("<memo>新增电台 12 个</memo>", "<extra><memo>x</memo></extra>") << false << "";
        QTest::newRow("not XML") << QByteArray("<html><body>502 Bad Gateway</body>") << false << "";
        QTest::newRow("plain text") << QByteArray("version=202400211") << false << "";
        // Cutting the last 20 bytes removes " 个", </memo> and </news>, which leaves elements
        // unclosed.
        QTest::newRow("truncated") << newsFile().left(newsFile().size() - 20) << false << "";
        QTest::newRow("empty") << QByteArray() << false << "";
    }
    void otherShapesOfTheFile()
    {
        QFETCH(QByteArray, xml);
        QFETCH(bool, read);
        QFETCH(QString, title);
        const std::optional<DatabaseNews> news = DatabaseNews::parse(xml);
        // The title is checked only on rows that parse.
        QCOMPARE(bool(news), read);
        if (news)
            QCOMPARE(news->title(), title);
    }

    void versionsCompareAsNumbers_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("installed");
        QTest::addColumn<int>("newer"); // -1: no answer
        // The newer column takes 1 for true, 0 for false and -1 for no answer. "equal" and "older"
        // both give 0, so only a strictly greater server version counts as newer.
        QTest::newRow("one higher") << "202400211"
                                    << "202400210" << 1;
        QTest::newRow("equal") << "202400210"
                               << "202400210" << 0;
        QTest::newRow("older") << "202400209"
                               << "202400210" << 0;
        // As text, "1000000000" would sort before "999999999"; compared as numbers it is larger.
        QTest::newRow("numbers, not texts") << "1000000000"
                                            << "999999999" << 1;
        // Surrounding blanks and the newline are trimmed before the number is read.
        QTest::newRow("blanks around") << " 202400211\n"
                                       << "202400210" << 1;
        // 2147483647 is still read, while 2147483648 gives no answer, so a version must fit in a
        // signed 32-bit int.
        QTest::newRow("largest 32-bit") << "2147483647"
                                        << "202400210" << 1;
        QTest::newRow("beyond 32 bits") << "2147483648"
                                        << "202400210" << -1;
        QTest::newRow("bad server version") << "2024x"
                                            << "202400210" << -1;
        QTest::newRow("negative") << "-5"
                                  << "202400210" << -1;
        QTest::newRow("empty server version") << ""
                                              << "202400210" << -1;
        QTest::newRow("bad installed version") << "202400211"
                                               << "abc" << -1;
    }
    void versionsCompareAsNumbers()
    {
        QFETCH(QString, server);
        QFETCH(QString, installed);
        QFETCH(int, newer);
        const std::optional<bool> answer = DatabaseNews::isNewer(server, installed);
        // The optional is folded onto -1, 0 or 1 so that one comparison checks both whether there
        // is an answer and what it is.
        QCOMPARE(answer ? int(*answer) : -1, newer);
    }
};

QTEST_GUILESS_MAIN(TestDatabaseNews)
#include "TestDatabaseNews.moc"
