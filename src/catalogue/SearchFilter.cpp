/*
 * Builds, by string concatenation, the filter texts the search controller hands to the station
 * table, and the fixed lists for the fuzzy mode's genre and country choices. NodeRules::q quotes
 * the multi-byte pattern and the genre and country values. The search text in the standard, fuzzy
 * and TV-only filters goes between literal quotes, with a trailing '*' for the prefix matches. The
 * lists are built anew on each call, in the order the search bar shows.
 */
#include "catalogue/SearchFilter.h"

#include "catalogue/NodeRules.h"

namespace kes {

bool SearchFilter::isMultiByteSearch(const QString &text)
{
    // Only the first UTF-16 unit is tested: "中abc" is multi-byte, "abc中" is not, and an empty text
    // never is.
    return !text.isEmpty() && text.at(0).unicode() > 0x7F;
}

QString SearchFilter::multiByteFilter(const QString &text)
{
    // Built once and reused in all five clauses, so every field is matched against the same %text%
    // pattern; the text is not trimmed here.
    const QString p = NodeRules::q(QLatin1Char('%') + text + QLatin1Char('%'));
    // No blank between a closing quote and "or": the filter language accepts it.
    return QStringLiteral("电台名称 like") + p + QStringLiteral("or 语言类型 like") + p
           + QStringLiteral("or 电台国家 like") + p + QStringLiteral("or 电台类别 like") + p
           + QStringLiteral("or 自定义2 like") + p;
}

QString SearchFilter::standardFilter(const QString &text)
{
    // The '*' after the trimmed text makes a prefix match: " BBC " gives 电台名称 ='BBC*'.
    return QStringLiteral("电台名称 ='") + text.trimmed() + QStringLiteral("*'");
}

QString SearchFilter::fuzzyFilter(const QString &text, const QString &genre, bool restrictToCountry,
                                  const QString &country)
{
    // The four parts joined by single blanks, the pattern quoted but not doubled.
    QString scope;
    // With a country, the genre and country are two parenthesised tests and the name part starts
    // with "and". Without one, the scope itself ends in "and". Either way exactly one "and" joins
    // the scope and the name test.
    if (restrictToCountry)
        scope = QStringLiteral("(电台类别=") + NodeRules::q(genre) + QStringLiteral(")and (电台国家=")
                + NodeRules::q(country) + QStringLiteral(")");
    else
        scope = QStringLiteral("电台类别=") + NodeRules::q(genre) + QStringLiteral("and");
    const QString name = restrictToCountry ? QStringLiteral("and 电台名称") : QStringLiteral("电台名称");
    // The text is lower-cased but not trimmed: "Jazz" ends in like '%jazz%'. setText turns
    // case-insensitive matching on for this mode.
    return scope + QLatin1Char(' ') + name + QStringLiteral(" like '%") + text.toLower() + QStringLiteral("%'");
}

QString SearchFilter::tvOnlyFilter(const QString &text)
{
    // standardFilter's prefix test with a video-kind test for the same text as Vocab::kTvStation
    // ahead of it.
    return QStringLiteral("视频类型='电视台'and 电台名称='") + text.trimmed() + QStringLiteral("*'");
}

QStringList SearchFilter::genres()
{
    // SearchController takes constFirst() of this list and of countries() as its start values, so
    // reordering changes the defaults.
    return {QStringLiteral("新闻"),       QStringLiteral("摇滚乐"),   QStringLiteral("流行乐"),
            QStringLiteral("体育频道"),   QStringLiteral("RAP"),      QStringLiteral("综合"),
            QStringLiteral("轻音乐"),     QStringLiteral("脱口秀"),   QStringLiteral("校园广播"),
            QStringLiteral("乡村音乐"),   QStringLiteral("谈话节目"), QStringLiteral("社区广播"),
            QStringLiteral("舞曲"),       QStringLiteral("爵士乐"),   QStringLiteral("经典老歌"),
            QStringLiteral("经典打击乐"), QStringLiteral("古典乐"),   QStringLiteral("电子音乐"),
            QStringLiteral("布鲁斯"),     QStringLiteral("喜剧频道"), QStringLiteral("基督教"),
            QStringLiteral("成人时代")};
}

QStringList SearchFilter::countries()
{
    return {
        QStringLiteral("美国"),     QStringLiteral("英国"),      QStringLiteral("法国"),     QStringLiteral("德国"),
        QStringLiteral("加拿大"),   QStringLiteral("新西兰"),    QStringLiteral("新加坡"),   QStringLiteral("意大利"),
        QStringLiteral("日本"),     QStringLiteral("韩国"),      QStringLiteral("巴西"),     QStringLiteral("老挝"),
        QStringLiteral("爱尔兰"),   QStringLiteral("葡萄牙"),    QStringLiteral("西班牙"),   QStringLiteral("俄罗斯"),
        QStringLiteral("澳大利亚"), QStringLiteral("马来西亚"),  QStringLiteral("孟加拉国"), QStringLiteral("泰国"),
        QStringLiteral("荷兰"),     QStringLiteral("波兰"),      QStringLiteral("丹麦"),     QStringLiteral("摩洛哥"),
        QStringLiteral("墨西哥"),   QStringLiteral("以色列"),    QStringLiteral("印度"),     QStringLiteral("智利"),
        QStringLiteral("印尼"),     QStringLiteral("越南"),      QStringLiteral("阿根廷"),   QStringLiteral("土耳其"),
        QStringLiteral("乌克兰"),   QStringLiteral("沙特阿拉伯")};
}

} // namespace kes
