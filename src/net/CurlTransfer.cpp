/*
 * Wraps one libcurl easy handle with the program's common options. The constructor initialises
 * libcurl once per process, rejects unsupported addresses and configures the handle; a failure
 * there is stored in m_setupError, and perform returns it without running. Callers add their own
 * callbacks through handle() before perform(). libcurl calls reportProgress with this object,
 * which polls the cancel flag and forwards byte counts to the progress function.
 */
#include "net/CurlTransfer.h"

#include <curl/curl.h>

#include <mutex>

// m_errorText is a fixed 256-byte buffer handed to CURLOPT_ERRORBUFFER.
static_assert(CURL_ERROR_SIZE <= 256, "the error buffer must hold libcurl's longest text");

namespace kes {

namespace {

void initialiseCurl()
{
    static std::once_flag once;
    // curl_global_init is not thread-safe, so call_once runs it a single time even when transfers
    // start on several threads.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool isFtp(const QUrl &url)
{
    return url.scheme().compare(QLatin1String("ftp"), Qt::CaseInsensitive) == 0;
}

int reportProgress(void *user, curl_off_t total, curl_off_t now, curl_off_t upTotal, curl_off_t upNow)
{
    // A nonzero return makes libcurl abort with CURLE_ABORTED_BY_CALLBACK.
    return static_cast<CurlTransfer *>(user)->progressed(total, now, upTotal, upNow) ? 0 : 1;
}

} // namespace

bool CurlTransfer::isSupported(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
           && (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("ftp"));
}

CurlTransfer::CurlTransfer(const QUrl &url, const TransferOptions &options, const TransferProgress &progress,
                           const std::atomic_bool *cancel)
    : m_address(url.toEncoded())
    , m_user(options.user.toUtf8())
    , m_password(options.password.toUtf8())
    , m_caFile(options.caFile.toLocal8Bit())
    , m_progress(progress)
    , m_cancel(cancel)
{
    initialiseCurl();
    if (!isSupported(url)) {
        m_setupError
            = QStringLiteral("not an http, https or ftp address: ") + url.toDisplayString(QUrl::RemovePassword);
        return;
    }
    m_curl = curl_easy_init();
    if (!m_curl) {
        m_setupError = QStringLiteral("libcurl could not start a transfer");
        return;
    }
    curl_easy_setopt(m_curl, CURLOPT_URL, m_address.constData());
    curl_easy_setopt(m_curl, CURLOPT_ERRORBUFFER, m_errorText);
    // libcurl uses no signals, as it must in a multithreaded program.
    curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    // HTTP statuses of 400 and above end the transfer as an error instead of delivering the error
    // page.
    curl_easy_setopt(m_curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(m_curl, CURLOPT_PROTOCOLS_STR, "http,https,ftp");
    // A redirect to ftp or any other scheme is refused.
    curl_easy_setopt(m_curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(m_curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(m_curl, CURLOPT_MAXREDIRS, long(options.maxRedirects));
    curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Without a CA file, libcurl's default certificate bundle is used.
    if (!m_caFile.isEmpty())
        curl_easy_setopt(m_curl, CURLOPT_CAINFO, m_caFile.constData());
    curl_easy_setopt(m_curl, CURLOPT_CONNECTTIMEOUT, long(options.connectTimeoutSeconds));
    // The transfer is aborted when fewer than lowSpeedBytes per second arrive for lowSpeedSeconds.
    curl_easy_setopt(m_curl, CURLOPT_LOW_SPEED_LIMIT, long(options.lowSpeedBytes));
    curl_easy_setopt(m_curl, CURLOPT_LOW_SPEED_TIME, long(options.lowSpeedSeconds));
    curl_easy_setopt(m_curl, CURLOPT_USERAGENT, "Kestrune");
    if (!m_user.isEmpty()) {
        curl_easy_setopt(m_curl, CURLOPT_USERNAME, m_user.constData());
        curl_easy_setopt(m_curl, CURLOPT_PASSWORD, m_password.constData());
    }
    if (isFtp(url)) {
        // Passive (EPSV, then PASV) and binary are libcurl's defaults; TLS
        // when the server offers AUTH TLS, plain otherwise.
        curl_easy_setopt(m_curl, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
        // Uploads into folders that do not exist fail instead of creating them.
        curl_easy_setopt(m_curl, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR_NONE));
    } else {
        curl_easy_setopt(m_curl, CURLOPT_ACCEPT_ENCODING, ""); // whatever curl can decode
    }
    curl_easy_setopt(m_curl, CURLOPT_XFERINFOFUNCTION, reportProgress);
    // The callback receives this pointer, so the object must stay in place while performing;
    // copying is deleted.
    curl_easy_setopt(m_curl, CURLOPT_XFERINFODATA, this);
    // Zero turns the progress callback on.
    curl_easy_setopt(m_curl, CURLOPT_NOPROGRESS, 0L);
}

CurlTransfer::~CurlTransfer()
{
    if (m_curl)
        curl_easy_cleanup(m_curl);
}

QString CurlTransfer::perform()
{
    if (!m_setupError.isEmpty())
        return m_setupError;
    // Cleared so that text from an earlier run of the same handle is not reported.
    m_errorText[0] = 0;
    const CURLcode code = curl_easy_perform(m_curl);
    if (code == CURLE_OK)
        return QString();
    if (code == CURLE_ABORTED_BY_CALLBACK)
        return QStringLiteral("the transfer was cancelled");
    // The buffer, when filled, is more specific than the code's generic text; trimmed because it
    // can end in a newline.
    return QString::fromUtf8(m_errorText[0] ? m_errorText : curl_easy_strerror(code)).trimmed();
}

bool CurlTransfer::progressed(qint64 total, qint64 now, qint64 upTotal, qint64 upNow)
{
    if (m_cancel && m_cancel->load())
        return false;
    if (m_progress) {
        // An upload reports in the upload counters, a download in the others.
        if (upTotal > 0 || upNow > 0)
            m_progress(upTotal > 0 ? upTotal : -1, upNow);
        else
            m_progress(total > 0 ? total : -1, now);
    }
    return true;
}

} // namespace kes
