/*
 * Builds the subject pieces of each kind of support mail and joins them into one line. Each
 * builder returns five pieces with their own labels and separators, padding with empty strings.
 * join() concatenates them after taking CR and LF out of every piece.
 */
#include "online/MailSubject.h"

namespace kes {

namespace {

const QString separator = QStringLiteral(", ");

} // namespace

QStringList MailSubject::stationRecommendation(const QString &stationName, const QString &genre,
                                               const QString &contactLabel, const QString &contact,
                                               const QString &nickname)
{
    // stationRecommendation("X", "Jazz", "QQ:", "123", "Bo") joins to "推荐电台: X, Jazz, QQ:123, Bo".
    return {QStringLiteral("推荐电台: ") + stationName, separator + genre, separator + contactLabel + contact,
            separator + nickname, QString()};
}

QStringList MailSubject::cloudRecommendation(const QString &userName, const QString &mailbox, const QString &nickname)
{
    // The bare separator fills the third slot, so user "u", mailbox "m" and nickname "n" join to
    // "推荐收藏夹: u, m, , n".
    return {QStringLiteral("推荐收藏夹: ") + userName, separator + mailbox, separator, separator + nickname, QString()};
}

QStringList MailSubject::deadStation(const QString &stationName)
{
    return {QStringLiteral("电台:  ") + stationName + QStringLiteral("   已失效！"), QString(), QString(), QString(),
            QString()};
}

QStringList MailSubject::stationSubmission(const QString &userName, const QString &stationName, const QString &country,
                                           const QString &address, const QString &language)
{
    return {userName + QStringLiteral(" 添加电台：") + stationName, separator + country, separator + address,
            separator + language, QString()};
}

QString MailSubject::join(const QStringList &pieces)
{
    QString subject;
    // Each piece is taken by value, so the removals leave the caller's list untouched; "a\r\nb"
    // adds "ab".
    for (QString piece : pieces) {
        piece.remove(QLatin1Char('\r'));
        piece.remove(QLatin1Char('\n'));
        subject += piece;
    }
    return subject;
}

} // namespace kes
