/*
 * Uploads one local file to an ftp address. put refuses other schemes, lets CurlTransfer build and
 * bound the libcurl handle, then streams the opened file through readSource. The outcome comes
 * back in a Download::Result, whose status stays 0.
 */
#include "net/Upload.h"

#include "net/CurlTransfer.h"

#include <QFile>

#include <curl/curl.h>

namespace kes {

namespace {

struct Source {
    QFile *file = nullptr;
    qint64 sent = 0;
    bool readFailed = false;
};

// Returns the bytes read. A return of 0 at end of file ends the upload. A read error is recorded
// and aborts the transfer, so put can report the file's own error.
size_t readSource(char *buffer, size_t size, size_t count, void *user)
{
    auto *source = static_cast<Source *>(user);
    const qint64 read = source->file->read(buffer, qint64(size * count));
    if (read < 0) {
        source->readFailed = true;
        return CURL_READFUNC_ABORT;
    }
    source->sent += read;
    return size_t(read);
}

} // namespace

Download::Result Upload::put(const QString &sourcePath, const QUrl &url, const TransferOptions &options,
                             const TransferProgress &progress, const std::atomic_bool *cancel)
{
    Download::Result result;
    if (url.scheme().compare(QLatin1String("ftp"), Qt::CaseInsensitive) != 0) {
        result.error = QStringLiteral("uploads go to ftp addresses only");
        return result;
    }
    CurlTransfer transfer(url, options, progress, cancel);
    if (!transfer.setupError().isEmpty()) {
        result.error = transfer.setupError();
        return result;
    }
    QFile file(sourcePath);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    Source source{&file, 0, false};
    CURL *curl = transfer.handle();
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readSource);
    curl_easy_setopt(curl, CURLOPT_READDATA, &source);
    // The file's size is announced in advance to libcurl.
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(file.size()));

    const QString error = transfer.perform();
    // bytes counts what readSource handed to libcurl, even when the transfer failed.
    result.bytes = source.sent;
    // After a read failure, libcurl's abort text says nothing useful, so the file's error is
    // reported instead.
    if (source.readFailed)
        result.error = file.errorString();
    else
        result.error = error;
    result.ok = result.error.isEmpty();
    return result;
}

} // namespace kes
