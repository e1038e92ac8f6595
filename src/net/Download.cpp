#include "net/Download.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <curl/curl.h>

#include <mutex>

namespace kes {

namespace {

struct Transfer {
    QSaveFile *file = nullptr;
    const Download::Options *options = nullptr;
    const Download::Progress *progress = nullptr;
    const std::atomic_bool *cancel = nullptr;
    QByteArray head; // the first bytes, for the content check
    qint64 received = 0;
    bool writeFailed = false;
    bool tooLarge = false;
};

size_t writeBody(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const qint64 length = qint64(size * count);
    if (t->options->maxBytes > 0 && t->received + length > t->options->maxBytes) {
        t->tooLarge = true;
        return 0; // curl ends the transfer with a write error
    }
    if (t->head.size() < 512)
        t->head.append(data, qsizetype(std::min<qint64>(length, 512 - t->head.size())));
    if (t->file->write(data, length) != length) {
        t->writeFailed = true;
        return 0;
    }
    t->received += length;
    return size_t(length);
}

int reportProgress(void *user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t)
{
    auto *t = static_cast<Transfer *>(user);
    if (t->cancel && t->cancel->load())
        return 1; // aborts the transfer
    if (*t->progress)
        (*t->progress)(total > 0 ? qint64(total) : -1, qint64(now));
    return 0;
}

void initialiseCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A body that is an HTML page where an archive was asked for: an error page
// served with a success status.
QString contentProblem(const QByteArray &head, qint64 bytes, bool expectZip)
{
    if (bytes == 0)
        return QStringLiteral("the server sent an empty body");
    if (expectZip && !Download::looksLikeZip(head)) {
        const QByteArray start = head.trimmed().left(64).toLower();
        if (start.startsWith("<!doctype html") || start.startsWith("<html") || start.contains("<head"))
            return QStringLiteral("the server sent a web page instead of an archive");
        return QStringLiteral("the server sent something that is not a zip archive");
    }
    return QString();
}

} // namespace

bool Download::looksLikeZip(const QByteArray &head)
{
    // A local file header, or the end record of an empty archive.
    return head.startsWith("PK\x03\x04") || head.startsWith("PK\x05\x06");
}

Download::Result Download::fetch(const QUrl &url, const QString &targetPath, const Options &options,
                                 const Progress &progress, const std::atomic_bool *cancel)
{
    initialiseCurl();
    Result result;
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        result.error = QStringLiteral("not an http or https address: ") + url.toString();
        return result;
    }
    QDir().mkpath(QFileInfo(targetPath).absolutePath());
    QSaveFile file(targetPath);
    if (!file.open(QIODevice::WriteOnly)) {
        result.error = file.errorString();
        return result;
    }

    CURL *curl = curl_easy_init();
    if (!curl) {
        result.error = QStringLiteral("libcurl could not start a transfer");
        return result;
    }
    Transfer transfer{&file, &options, &progress, cancel, {}, 0, false, false};
    char errorText[CURL_ERROR_SIZE] = {};
    const QByteArray address = url.toEncoded();
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, long(options.maxRedirects));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(options.connectTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, long(options.lowSpeedBytes));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(options.lowSpeedSeconds));
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, ""); // whatever curl can decode
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Kestrune");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, reportProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    if (options.maxBytes > 0)
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(options.maxBytes));

    const CURLcode code = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    result.bytes = transfer.received;

    if (transfer.tooLarge)
        result.error = QStringLiteral("the download is larger than %1 bytes").arg(options.maxBytes);
    else if (transfer.writeFailed)
        result.error = file.errorString();
    else if (code == CURLE_ABORTED_BY_CALLBACK)
        result.error = QStringLiteral("the download was cancelled");
    else if (code != CURLE_OK)
        result.error = QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(code)).trimmed();
    else
        result.error = contentProblem(transfer.head, transfer.received, options.expectZip);

    if (!result.error.isEmpty()) {
        file.cancelWriting();
        return result;
    }
    if (!file.commit()) {
        result.error = file.errorString();
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace kes
