#pragma once

#include "net/TransferOptions.h"

#include <QString>
#include <QUrl>

#include <atomic>

typedef void CURL;

namespace kes {

// One libcurl easy handle set up the way every transfer of the program is:
// http, https and ftp only (redirects to http and https only, a bounded number
// of times); TLS peers verified; FTP passive and binary, upgraded to TLS
// whenever the server offers it (explicit FTPS), plain otherwise; connecting
// and stalling bounded by the options' time-outs; progress reported and the
// cancel flag polled while data flows. The caller adds what its transfer
// moves (a body writer, an upload reader) and calls perform().
class CurlTransfer {
public:
    CurlTransfer(const QUrl &url, const TransferOptions &options, const TransferProgress &progress,
                 const std::atomic_bool *cancel);
    ~CurlTransfer();
    CurlTransfer(const CurlTransfer &) = delete;
    CurlTransfer &operator=(const CurlTransfer &) = delete;

    // Empty when the handle is ready; otherwise why it could not be set up.
    QString setupError() const { return m_setupError; }
    CURL *handle() const { return m_curl; }

    // Runs the transfer; returns the error text, empty on success.
    QString perform();

    // Whether `url` is an address these transfers may open.
    static bool isSupported(const QUrl &url);

    // libcurl's progress report; false ends the transfer (cancelled).
    bool progressed(qint64 total, qint64 now, qint64 upTotal, qint64 upNow);

private:
    CURL *m_curl = nullptr;
    QByteArray m_address;
    QByteArray m_user;
    QByteArray m_password;
    QByteArray m_caFile;
    TransferProgress m_progress;
    const std::atomic_bool *m_cancel = nullptr;
    QString m_setupError;
    char m_errorText[256] = {};
};

} // namespace kes
