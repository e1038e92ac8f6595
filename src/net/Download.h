#pragma once

#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>

namespace kes {

// One HTTP(S) download into a file, over libcurl. A blocking call, meant for a
// worker thread (TransferTask runs it there and reports to the UI thread).
// TLS peers are verified; connecting and stalling are bounded by time-outs so
// a transfer never hangs; redirects are followed a bounded number of times,
// to http and https only. The body goes to a temporary file beside the target
// that is renamed into place only when everything arrived and passed the
// checks: a failed download leaves no target file behind.
class Download {
public:
    struct Options {
        int connectTimeoutSeconds = 20;
        // Below lowSpeedBytes per second for lowSpeedSeconds ends the transfer.
        int lowSpeedBytes = 1;
        int lowSpeedSeconds = 30;
        int maxRedirects = 5;
        qint64 maxBytes = 0;    // 0: no bound
        bool expectZip = false; // the body must be a zip archive
    };
    struct Result {
        bool ok = false;
        QString error;    // curl's text, or what the checks found; empty when ok
        qint64 bytes = 0; // body bytes received
    };
    // Announced length (-1 when unknown) and bytes received so far.
    using Progress = std::function<void(qint64 total, qint64 received)>;

    // Fetches `url` into `targetPath`. `cancel` (may be null) is polled while
    // data flows; setting it ends the transfer with an error.
    static Result fetch(const QUrl &url, const QString &targetPath, const Options &options,
                        const Progress &progress = {}, const std::atomic_bool *cancel = nullptr);

    // Whether the first bytes of a body are those of a zip archive.
    static bool looksLikeZip(const QByteArray &head);
};

} // namespace kes
