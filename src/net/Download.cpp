/*
 * Runs HEAD requests and file downloads over CurlTransfer. fetch streams the body through
 * writeBody into a QSaveFile, with a Body record tracking the byte count, the limit and the first
 * 512 bytes; after perform it picks one error in a fixed order and either discards the partial
 * file or commits it. A body that is empty, or not a zip when one is expected, fails even with a
 * success status.
 */
#include "net/Download.h"

#include "net/CurlTransfer.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <curl/curl.h>

namespace kes {

namespace {

// State shared between fetch and writeBody for one download.
struct Body {
    QSaveFile *file = nullptr;
    qint64 maxBytes = 0;
    QByteArray head; // the first bytes, for the content check
    qint64 received = 0;
    bool writeFailed = false;
    bool tooLarge = false;
};

size_t writeBody(char *data, size_t size, size_t count, void *user)
{
    auto *body = static_cast<Body *>(user);
    // maxBytes 0 means no limit. Example: limit 1000, 900 received, a 200-byte chunk gives 1100
    // and is refused before it is written.
    const qint64 length = qint64(size * count);
    if (body->maxBytes > 0 && body->received + length > body->maxBytes) {
        body->tooLarge = true;
        return 0; // curl ends the transfer with a write error
    }
    // Only the first 512 bytes are kept, for the content check.
    if (body->head.size() < 512)
        body->head.append(data, qsizetype(std::min<qint64>(length, 512 - body->head.size())));
    if (body->file->write(data, length) != length) {
        body->writeFailed = true;
        return 0;
    }
    body->received += length;
    return size_t(length);
}

// A body that is an HTML page where an archive was asked for: an error page
// served with a success status.
QString contentProblem(const QByteArray &head, qint64 bytes, bool expectZip)
{
    if (bytes == 0)
        return QStringLiteral("the server sent an empty body");
    if (expectZip && !Download::looksLikeZip(head)) {
        // Leading whitespace is removed and the first 64 bytes lowercased, so "  <HTML>" is
        // recognised as a page.
        const QByteArray start = head.trimmed().left(64).toLower();
        if (start.startsWith("<!doctype html") || start.startsWith("<html") || start.contains("<head"))
            return QStringLiteral("the server sent a web page instead of an archive");
        return QStringLiteral("the server sent something that is not a zip archive");
    }
    return QString();
}

int responseStatus(CURL *curl)
{
    long status = 0;
    // status stays 0 when no response arrived.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    return int(status);
}

} // namespace

Download::Result Download::head(const QUrl &url, const Options &options, const std::atomic_bool *cancel)
{
    Result result;
    CurlTransfer transfer(url, options, {}, cancel);
    if (!transfer.setupError().isEmpty()) {
        result.error = transfer.setupError();
        return result;
    }
    // NOBODY makes libcurl send HEAD for http and https; the status is read even when perform
    // failed.
    curl_easy_setopt(transfer.handle(), CURLOPT_NOBODY, 1L);
    result.error = transfer.perform();
    result.status = responseStatus(transfer.handle());
    result.ok = result.error.isEmpty();
    return result;
}

bool Download::looksLikeZip(const QByteArray &head)
{
    // A local file header, or the end record of an empty archive.
    return head.startsWith("PK\x03\x04") || head.startsWith("PK\x05\x06");
}

Download::Result Download::fetch(const QUrl &url, const QString &targetPath, const Options &options,
                                 const Progress &progress, const std::atomic_bool *cancel)
{
    Result result;
    CurlTransfer transfer(url, options, progress, cancel);
    if (!transfer.setupError().isEmpty()) {
        result.error = transfer.setupError();
        return result;
    }
    // The target's folder is created first; a folder that cannot be made shows up as the open
    // error below.
    QDir().mkpath(QFileInfo(targetPath).absolutePath());
    QSaveFile file(targetPath);
    if (!file.open(QIODevice::WriteOnly)) {
        result.error = file.errorString();
        return result;
    }
    Body body{&file, options.maxBytes, {}, 0, false, false};
    CURL *curl = transfer.handle();
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    // With a limit, libcurl also refuses a transfer whose announced size is larger, before any
    // body arrives.
    if (options.maxBytes > 0)
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(options.maxBytes));

    const QString error = transfer.perform();
    result.status = responseStatus(curl);
    result.bytes = body.received;
    // Order matters: a refused write makes curl report a write error, so the callback's own flags
    // come before curl's text.
    if (body.tooLarge)
        result.error = QStringLiteral("the download is larger than %1 bytes").arg(options.maxBytes);
    else if (body.writeFailed)
        result.error = file.errorString();
    else if (!error.isEmpty())
        result.error = error;
    else
        result.error = contentProblem(body.head, body.received, options.expectZip);

    if (!result.error.isEmpty()) {
        // Discards the temporary file; an existing target stays as it was.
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
