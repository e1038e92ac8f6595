/*
 * Sends one GET to the geolocation address and turns the JSON answer into a region name, which it
 * reports through finished(). start() creates the reply and connects it to onFinished(), so only
 * one lookup runs at a time.
 */
#include "settings/LocationLookup.h"

#include "net/Services.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace kes {

namespace {
constexpr int TimeoutMs = 15000;
constexpr qint64 MaxAnswerBytes = 64 * 1024;
} // namespace

LocationLookup::LocationLookup(QObject *parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
{
}

LocationLookup::~LocationLookup()
{
    if (m_reply)
        m_reply->abort();
}

QString LocationLookup::serviceAddress()
{
    return Services::load().value(QStringLiteral("geolocation"), QStringLiteral("address"));
}

QString LocationLookup::regionName(const QByteArray &json)
{
    const QJsonValue value = QJsonDocument::fromJson(json).object().value(QStringLiteral("regionName"));
    if (value.isString())
        return value.toString();
    // A number becomes its text, so 12 gives "12".
    if (value.isDouble())
        return QString::number(value.toDouble());
    return QString();
}

bool LocationLookup::start(const QString &address)
{
    const QUrl url(address);
    // A running lookup, an invalid URL, or any scheme other than http or https is refused before a
    // request is made.
    if (m_reply || !url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return false;
    QNetworkRequest request(url);
    // A transfer that stalls for 15 seconds is aborted and arrives as a network error.
    request.setTransferTimeout(TimeoutMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::finished, this, &LocationLookup::onFinished);
    return true;
}

void LocationLookup::onFinished()
{
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    if (!reply)
        return;
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        Q_EMIT finished(QString(), reply->errorString());
        return;
    }
    // At most 64 KiB is read. A longer answer is cut off, no longer parses as JSON, and so yields
    // an empty region with the error text.
    const QString region = regionName(reply->read(MaxAnswerBytes));
    Q_EMIT finished(region, region.isEmpty() ? QStringLiteral("no regionName in the answer") : QString());
}

} // namespace kes
