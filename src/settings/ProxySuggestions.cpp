/*
 * Keeps the proxy address list in proxy.txt and refreshes it from the product site. load() and a
 * finished import both go through parse(). import() runs one download at a time, and received()
 * checks the size, writes the file through QSaveFile and emits finished() with the new list.
 */
#include "settings/ProxySuggestions.h"

#include "net/Services.h"
#include "platform/NetworkState.h"
#include "platform/Paths.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QStringDecoder>

namespace kes {

namespace {
// The list is a few lines: anything larger is not it.
constexpr qint64 kMaxListBytes = 1 << 20;
} // namespace

ProxySuggestions::ProxySuggestions(QObject *parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
{
}

ProxySuggestions::~ProxySuggestions()
{
    if (m_reply) {
        // Disconnecting first keeps the finished signal that abort() emits from reaching
        // received() on an object being destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

QString ProxySuggestions::filePath()
{
    return Paths::userFile(QStringLiteral("proxy.txt"));
}

QStringList ProxySuggestions::load()
{
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parse(file.read(kMaxListBytes));
}

QStringList ProxySuggestions::parse(const QByteArray &data)
{
    // A list written on Windows may be in the Chinese code page.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(data);
    // Any invalid UTF-8 sequence makes the whole text decode as GB18030.
    if (utf8.hasError())
        text = QStringDecoder("GB18030").decode(data);
    QStringList addresses;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        // Trimming also drops the CR of CRLF lines: "a\r\n\r\nb" gives ["a", "b"].
        const QString address = line.trimmed();
        if (!address.isEmpty())
            addresses.append(address);
    }
    return addresses;
}

void ProxySuggestions::import()
{
    if (m_reply)
        return;
    if (!NetworkState::isOnline()) {
        Q_EMIT finished(Outcome::Offline, {}, {});
        return;
    }
    QNetworkRequest request(QUrl(Services::load().siteRoot() + QStringLiteral("/proxy.txt")));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(15000);
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::finished, this, &ProxySuggestions::received);
}

void ProxySuggestions::received()
{
    QNetworkReply *reply = m_reply;
    // Cleared before any signal goes out, so isImporting() is already false in slots connected to
    // finished() and a new import can start there.
    m_reply = nullptr;
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        Q_EMIT finished(Outcome::Failed, {}, reply->errorString());
        return;
    }
    // Reading one byte past the limit tells a list of exactly 1 MiB apart from a larger one.
    const QByteArray data = reply->read(kMaxListBytes + 1);
    if (data.size() > kMaxListBytes) {
        Q_EMIT finished(Outcome::Failed, {}, QStringLiteral("proxy.txt is too large"));
        return;
    }
    QSaveFile file(filePath());
    // commit() replaces proxy.txt only when everything was written, so on any failure the old list
    // stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        Q_EMIT finished(Outcome::Failed, {}, file.errorString());
        return;
    }
    Q_EMIT finished(Outcome::Imported, parse(data), {});
}

} // namespace kes
