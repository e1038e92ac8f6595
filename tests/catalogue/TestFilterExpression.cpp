/*
 * Parses filter texts with FilterExpression::parse and matches them against two fixed stations
 * through a FilterRow made for the test. Each data row gives a filter, a case flag and the
 * expected result for each station. That covers null and empty texts, prefix and like patterns,
 * and/or precedence and parentheses. It also covers blanks, doubled quotes and the filter forms
 * the tests list as ones the program writes. Separate slots check that malformed filters throw
 * FilterSyntaxError with a message and an in-range position, and that the set of fields an
 * expression reads is reported.
 */
#include "catalogue/FilterExpression.h"

#include <QTest>

using namespace kes;

namespace {

// A row for the filter: its stored texts, folded on request.
class TestRow : public FilterRow {
public:
    // Only Text-type fields are copied, so every other field keeps a null QString. With folded
    // set, each text is case-folded here once, so matches() gets row texts already in folded form.
    // The station is held by reference and must outlive the row; evaluate() keeps it alive for the
    // whole call.
    TestRow(const Station &station, bool folded)
        : m_station(station)
    {
        for (int i = 0; i < kFieldCount; ++i) {
            const Field field = static_cast<Field>(i);
            if (fieldDef(field).type == FieldType::Text)
                m_texts[i] = folded ? station.text(field).toCaseFolded() : station.text(field);
        }
    }
    // The returned view points into m_texts, so it is valid only while this row exists.
    QStringView text(Field field) const override { return m_texts[fieldIndex(field)]; }

private:
    const Station &m_station;
    std::array<QString, kFieldCount> m_texts;
};

// An English news radio: no video kind, no group (both null).
Station bbc()
{
    Station s;
    s.setText(Field::Name, QStringLiteral("BBC World Service"));
    s.setText(Field::Country, QStringLiteral("英国"));
    s.setText(Field::Category, QStringLiteral("新闻"));
    s.setText(Field::Language, QStringLiteral("英语"));
    s.setText(Field::StationKind, QStringLiteral("普通电台"));
    s.setText(Field::Custom2, QStringLiteral("欧洲"));
    return s;
}

// A television station whose name holds an apostrophe. Language is never set, so it stays null,
// while Group is set to an empty string.
Station tv()
{
    Station s;
    s.setText(Field::Name, QStringLiteral("O'Brien TV"));
    s.setText(Field::Country, QStringLiteral("中国"));
    s.setText(Field::Category, QStringLiteral("娱乐频道"));
    s.setText(Field::VideoKind, QStringLiteral("电视台"));
    s.setText(Field::Group, QString()); // empty, not null
    s.setText(Field::Custom2, QStringLiteral("ÉCOLE 北京"));
    return s;
}

// Parses the filter anew on each call and passes the same flag both to fold the row texts and to
// matches(). That keeps row texts and comparison mode in step.
bool evaluate(const QString &filter, const Station &station, bool caseInsensitive)
{
    const FilterExpression expression = FilterExpression::parse(filter);
    return expression.matches(TestRow(station, caseInsensitive), caseInsensitive);
}

} // namespace

// Data-driven QTest slots: each `_data` slot fills a table and its partner slot runs once per row.
class TestFilterExpression : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Columns: the filter text, whether case is ignored, and whether bbc() and tv() should each
    // match.
    void rules_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("caseInsensitive");
        QTest::addColumn<bool>("onBbc");
        QTest::addColumn<bool>("onTv");

        // null compares as the empty text
        QTest::newRow("null <> '' excludes") << "电台分组<>''" << false << false << false;
        // bbc has no video kind (null), which equals ''; tv's 电视台 does not.
        QTest::newRow("null = ''") << "视频类型=''" << false << true << false;
        // Null is treated as '' and '' differs from '电视台', so bbc passes; tv holds exactly 电视台 and
        // fails.
        QTest::newRow("null <> '电视台' includes") << "视频类型<>'电视台'" << false << true << false;
        // bbc's null group and tv's empty group both compare equal to '', so null and empty are
        // indistinguishable here.
        QTest::newRow("empty group = ''") << "电台分组=''" << false << true << true;
        // = with a trailing star is a prefix comparison
        QTest::newRow("prefix, case ignored") << "电台名称='bbc*'" << true << true << false;
        // Case-sensitive: "bbc" is not a prefix of "BBC World Service", so nothing matches.
        QTest::newRow("prefix, exact case") << "电台名称='bbc*'" << false << false << false;
        QTest::newRow("prefix, same case") << "电台名称='BBC*'" << false << true << false;
        // "World" occurs inside the name but not at its start, so the prefix test fails even with
        // case ignored.
        QTest::newRow("prefix only at the start") << "电台名称='World*'" << true << false << false;
        QTest::newRow("star alone keeps all") << "视频类型='*'" << false << true << true;
        // Only a trailing star makes a prefix; here the name would have to equal "BBC*Service"
        // literally.
        QTest::newRow("star inside is literal") << "电台名称='BBC*Service'" << false << false << false;
        QTest::newRow("whole text") << "电台名称='BBC World Service'" << false << true << false;
        QTest::newRow("whole text, not a prefix") << "电台名称='BBC'" << false << false << false;
        QTest::newRow("<> prefix negates") << "电台名称<>'BBC*'" << false << false << true;
        QTest::newRow("<> whole text") << "电台名称<>'BBC World Service'" << false << false << true;
        // like with %
        QTest::newRow("like contains") << "电台名称 like '%World%'" << false << true << false;
        QTest::newRow("like contains, case") << "电台名称 like '%world%'" << false << false << false;
        QTest::newRow("like contains, no case") << "电台名称 like '%world%'" << true << true << false;
        QTest::newRow("like suffix") << "电台名称 like '%Service'" << false << true << false;
        QTest::newRow("like suffix misses") << "电台名称 like '%Servic'" << false << false << false;
        QTest::newRow("like prefix and suffix") << "电台名称 like 'BBC%Service'" << false << true << false;
        QTest::newRow("like in order") << "电台名称 like 'B%World%ice'" << false << true << false;
        QTest::newRow("like out of order") << "电台名称 like '%World%BBC%'" << false << false << false;
        // "BBC W" consumes the first W, and no later W follows in "orld Service". A W matched by
        // the prefix can't be reused by the next piece.
        QTest::newRow("like overlapping ends") << "电台名称 like 'BBC W%W%'" << false << false << false;
        QTest::newRow("like no wildcard") << "电台名称 like 'BBC World Service'" << false << true << false;
        // A lone % matches bbc's null video kind too, since null acts as the empty text.
        QTest::newRow("like % alone") << "视频类型 like '%'" << false << true << true;
        QTest::newRow("like %% alone") << "电台名称 like '%%'" << false << true << true;
        // tv's "ÉCOLE 北京" folds to "école 北京", so the lowercase pattern finds it; bbc's "欧洲" has
        // no such text.
        QTest::newRow("like Unicode folding") << "自定义2 like '%école%'" << true << false << true;
        // and binds tighter than or; parentheses
        QTest::newRow("and over or") << "电台国家='英国' or 视频类型='电视台' and 电台国家='美国'" << false << true
                                     << false;
        // Parentheses force the or first: bbc passes the group but is not 中国; tv passes both.
        QTest::newRow("parentheses") << "(电台国家='英国' or 视频类型='电视台') and 电台国家='中国'" << false << false
                                     << true;
        // Checks that or and and are recognised directly after a closing quote or parenthesis.
        QTest::newRow("nested") << "((电台国家='英国'))and((电台类别='新闻'or 电台类别='x'))" << false << true << false;
        // blanks are optional next to operators, after quotes, before keywords
        QTest::newRow("no blanks") << "视频类型='电视台'and 电台国家<>'中国'" << false << false << false;
        QTest::newRow("no blanks, matching") << "视频类型<>'电视台'and 电台国家<>'中国'" << false << true << false;
        QTest::newRow("two blanks after =") << "电台类别=  '新闻'" << false << true << false;
        QTest::newRow("like touching quote") << "电台名称 like'BBC%'" << false << true << false;
        // The lexer must split the field name from a directly following like; tv's name ends in
        // "TV".
        QTest::newRow("field touching like") << "电台名称like'%TV'" << false << false << true;
        QTest::newRow("keywords in capitals") << "电台国家='英国' AND 电台类别 LIKE '新%'" << false << true << false;
        QTest::newRow("tabs and line breaks") << "电台国家='英国'\n\tand\r\n电台类别='新闻'" << false << true << false;
        // doubled quotes
        QTest::newRow("doubled quote") << "电台名称='O''Brien TV'" << false << false << true;
        // The literal becomes "o'b"; with case ignored it is a prefix of tv's folded name "o'brien
        // tv".
        QTest::newRow("doubled quote prefix") << "电台名称='o''b*'" << true << false << true;
        // the forms the program writes
        QTest::newRow("search, Chinese text") << "电台名称 like'%新闻%'or 语言类型 like'%新闻%'or 电台国家 "
                                                 "like'%新闻%'or 电台类别 like'%新闻%'or 自定义2 like'%新闻%'"
                                              << false << true << false;
        QTest::newRow("search, fuzzy") << "电台类别='新闻'and 电台名称 like '%bbc%'" << true << true << false;
        QTest::newRow("search, fuzzy in country")
            << "(电台类别='新闻')and (电台国家='英国')and 电台名称 like '%bbc%'" << true << true << false;
        // tv has 电视台 and its folded name starts with "o"; bbc has no video kind.
        QTest::newRow("TV only") << "视频类型='电视台'and 电台名称='o*'" << true << false << true;
        // the empty filter keeps every row
        QTest::newRow("empty") << "" << false << true << true;
        QTest::newRow("blank") << "  \t " << false << true << true;
    }

    // Each filter is evaluated against both stations, with the same case setting.
    void rules()
    {
        QFETCH(QString, filter);
        QFETCH(bool, caseInsensitive);
        QFETCH(bool, onBbc);
        QFETCH(bool, onTv);
        QCOMPARE(evaluate(filter, bbc(), caseInsensitive), onBbc);
        QCOMPARE(evaluate(filter, tv(), caseInsensitive), onTv);
    }

    // Each filter here must be rejected by parse().
    void syntaxErrors_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::newRow("field alone") << "电台名称";
        QTest::newRow("no literal") << "电台名称 =";
        QTest::newRow("unterminated literal") << "电台名称 = 'abc";
        QTest::newRow("unknown field") << "电台名字 = 'x'";
        QTest::newRow("unquoted literal") << "电台名称 = x";
        QTest::newRow("double =") << "电台名称 == 'x'";
        QTest::newRow("less than") << "电台名称 < 'x'";
        QTest::newRow("greater than") << "电台名称 > 'x'";
        QTest::newRow("dangling and") << "电台名称 = 'x' and";
        QTest::newRow("leading or") << "or 电台名称 = 'x'";
        QTest::newRow("missing keyword") << "电台名称 = 'x' 电台国家 = 'y'";
        QTest::newRow("open parenthesis") << "(电台名称 = 'x'";
        QTest::newRow("close parenthesis") << "电台名称 = 'x')";
        QTest::newRow("empty parentheses") << "()";
        QTest::newRow("literal first") << "'x' = 电台名称";
        // The literal closes after 'O', leaving Brien*' as stray text.
        QTest::newRow("apostrophe in a search") << "电台名称 ='O'Brien*'";
        QTest::newRow("not is no keyword") << "not 电台名称 = 'x'";
        QTest::newRow("stray character") << "电台名称 = 'x' ; 电台国家 = 'y'";
        // Five thousand nested parentheses around a valid comparison must still be rejected; the
        // depth limit lies in the parser, below this count.
        QTest::newRow("too deep") << QString(5000, u'(') + "电台名称='x'" + QString(5000, u')');
    }

    // Passes only when parse() throws FilterSyntaxError; reaching QFAIL means the text was
    // accepted. The position may equal the filter's length, as for an error at the end of input
    // such as a dangling and.
    void syntaxErrors()
    {
        QFETCH(QString, filter);
        try {
            FilterExpression::parse(filter);
            QFAIL("parsed");
        } catch (const FilterSyntaxError &error) {
            QVERIFY(!error.message().isEmpty());
            QVERIFY(error.position() >= 0 && error.position() <= filter.size());
        }
    }

    // fields() is a bit set over field indices; the expression reads three distinct fields, so
    // count() is 3 (unsigned, hence 3u).
    void fieldsReadAreReported()
    {
        const FilterExpression expression = FilterExpression::parse("电台名称='a' or (自定义2 like '%b' and 间隔='3')");
        QCOMPARE(expression.fields().count(), 3u);
        QVERIFY(expression.fields().test(fieldIndex(Field::Custom2)));
        // A blank filter yields an expression that reports it keeps every row.
        QVERIFY(FilterExpression::parse(" ").matchesAll());
    }
};

// No application object is created; these tests need none.
QTEST_APPLESS_MAIN(TestFilterExpression)
#include "TestFilterExpression.moc"
