#pragma once

#include "net/TransferOptions.h"

#include <QString>
#include <QUrl>

#include <atomic>

namespace kes {

// One download into a file over libcurl, from an http, https or ftp address
// (see CurlTransfer for how every transfer is secured and bounded). A blocking
// call, meant for a worker thread (TransferTask runs it there and reports to
// the UI thread). The body goes to a temporary file beside the target
// that is renamed into place only when everything arrived and passed the
// checks: a failed download leaves no target file behind.
class Download {
public:
    using Options = TransferOptions;
    struct Result {
        bool ok = false;
        QString error;    // curl's text, or what the checks found; empty when ok
        qint64 bytes = 0; // body bytes moved
        int status = 0;   // the server's last answer code (a web address: 200, 404, ...); 0 when none came
    };
    using Progress = TransferProgress;

    // Fetches `url` into `targetPath`. `cancel` (may be null) is polled while
    // data flows; setting it ends the transfer with an error.
    static Result fetch(const QUrl &url, const QString &targetPath, const Options &options,
                        const Progress &progress = {}, const std::atomic_bool *cancel = nullptr);

    // Asks a web server about `url` without fetching the body (a HEAD
    // request); the result carries the answer's status.
    static Result head(const QUrl &url, const Options &options, const std::atomic_bool *cancel = nullptr);

    // Whether the first bytes of a body are those of a zip archive.
    static bool looksLikeZip(const QByteArray &head);
};

} // namespace kes
