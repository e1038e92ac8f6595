/*
 * Maps each newspaper entry to the address it opens. The PDF papers go through the product site's
 * viewer, with the file as a query parameter. Two papers are built on the host configured under
 * [reading] in services.ini, with the day in their paths; "More" opens a site page. An address
 * comes back invalid when its host is not set.
 */
#include "online/NewspaperLinks.h"

#include "net/Services.h"

namespace kes {

QList<NewspaperLinks::Item> NewspaperLinks::menu()
{
    // The New York Times is left out: it is the button's own paper.
    return {
        {Paper::Guardian, QStringLiteral("The Guardian (卫报)")},
        {Paper::Times, QStringLiteral("The Times (泰晤士报)")},
        {Paper::WallStreetJournal, QStringLiteral("The Wall Street Journal (华尔街日报)")},
        {Paper::WashingtonPost, QStringLiteral("The Washington Post (华盛顿邮报)")},
        {Paper::BeijingEvening, QStringLiteral("北京晚报")},
        {Paper::TaKungPao, QStringLiteral("香港大公报")},
        {Paper::More, QStringLiteral("更多报纸...")},
    };
}

QString NewspaperLinks::dayText(const QDate &day)
{
    // 5 March 2025 gives "20250305".
    return day.toString(QStringLiteral("yyyyMMdd"));
}

QUrl NewspaperLinks::pdf(const QString &file, const Services &services)
{
    return services.siteUrl(QStringLiteral("/pdfjs/index.html?file=") + file);
}

QUrl NewspaperLinks::onHost(const QString &hostKey, const QString &path, const Services &services)
{
    // An empty or missing key gives an invalid address, which the caller can test for.
    QString host = services.value(QStringLiteral("reading"), hostKey).trimmed();
    if (host.isEmpty())
        return QUrl();
    // Trailing slashes go so the path's leading '/' is not doubled: "host/" plus "/epaper" would
    // give "host//epaper".
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    const QUrl url(host + path);
    // A value without a scheme, such as a bare "epaper", parses with no host and is rejected here.
    return url.isValid() && !url.host().isEmpty() ? url : QUrl();
}

QUrl NewspaperLinks::address(Paper paper, const QDate &day, const Services &services)
{
    const QString d = dayText(day);
    switch (paper) {
    case Paper::NewYorkTimes: return pdf(QStringLiteral("tnyt.pdf"), services);
    case Paper::Guardian: return pdf(QStringLiteral("gu.pdf"), services);
    case Paper::Times: return pdf(QStringLiteral("times.pdf"), services);
    case Paper::WallStreetJournal: return pdf(QStringLiteral("twj.pdf"), services);
    case Paper::WashingtonPost: return pdf(QStringLiteral("wapo.pdf"), services);
    // On 5 March 2025 the path is "/bjwb/mobile/2024/20250305/20250305_m.html#page0".
    case Paper::BeijingEvening:
        // The e-paper keeps its pages under the year folder 2024, whatever the day.
        return onHost(QStringLiteral("beijing"),
                      QStringLiteral("/bjwb/mobile/2024/") + d + QLatin1Char('/') + d + QStringLiteral("_m.html#page0"),
                      services);
    case Paper::TaKungPao:
        // On 5 March 2025 the path is "/epaper/tkp/20250305/A1_Screen.pdf".
        return onHost(QStringLiteral("takungpao"), QStringLiteral("/epaper/tkp/") + d + QStringLiteral("/A1_Screen.pdf"),
                      services);
    case Paper::More: return services.siteUrl(QStringLiteral("/freemag"));
    }
    // Reached only for a value outside the enum.
    return QUrl();
}

} // namespace kes
