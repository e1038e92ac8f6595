/*
 * Builds a subject-only mail and sends it over SMTP through libcurl. send first checks the
 * configured server and mailbox, so a bad configuration fails before any network activity. It then
 * builds the text with message() and encodedSubject(), gives it to libcurl piece by piece through
 * readMessage, and polls the cancel flag through checkCancel. supportAccount gathers the account
 * from Services, and libcurl's global set-up runs once per process before the first handle is
 * made.
 */
#include "net/MailSubmission.h"

#include "net/Services.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUuid>

#include <curl/curl.h>

#include <cstring>
#include <mutex>

namespace kes {

namespace {

// call_once runs the global set-up exactly once per process, even when sends start from several
// worker threads at the same time.
void initialiseCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Caller text must not start a new header line or SMTP command, so both characters go: "a\r\nBcc:
// x" becomes "aBcc: x".
QString withoutLineBreaks(QString text)
{
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}

// The message handed to libcurl piece by piece.
struct Reader {
    QByteArray data;
    qsizetype sent = 0;
};

// libcurl's read callback copies up to size*count bytes from where the last call stopped. A return
// of 0 ends the upload. For a 300-byte message and a 256-byte buffer, the calls return 256, then
// 44, then 0.
size_t readMessage(char *buffer, size_t size, size_t count, void *user)
{
    auto *reader = static_cast<Reader *>(user);
    const size_t left = size_t(reader->data.size() - reader->sent);
    const size_t n = std::min(left, size * count);
    std::memcpy(buffer, reader->data.constData() + reader->sent, n);
    reader->sent += qsizetype(n);
    return n;
}

// libcurl's progress callback, also called while data waits. A non-zero return aborts with
// CURLE_ABORTED_BY_CALLBACK, which send reports as a cancellation. A null flag never aborts.
int checkCancel(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto *cancel = static_cast<const std::atomic_bool *>(user);
    return cancel && cancel->load() ? 1 : 0;
}

// "smtp://host:port" of a configured server, or empty when it is not one.
QByteArray serverUrl(const QString &server)
{
    const QString trimmed = server.trimmed();
    if (trimmed.isEmpty())
        return {};
    // The scheme prefix lets QUrl split host and port. Anything beyond host[:port] is refused: a
    // path, user info, a query or a fragment.
    const QUrl url(QStringLiteral("smtp://") + trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.path().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery()
        || url.hasFragment())
        return {};
    QUrl clean;
    clean.setScheme(QStringLiteral("smtp"));
    clean.setHost(url.host());
    clean.setPort(url.port(25));
    return clean.toEncoded();
}

} // namespace

MailSubmission::Account MailSubmission::supportAccount(const Services &services)
{
    const QString section = QStringLiteral("mail");
    Account account;
    account.server = services.value(section, QStringLiteral("host")).trimmed();
    account.mailbox = services.value(section, QStringLiteral("support")).trimmed();
    account.user = services.value(section, QStringLiteral("user")).trimmed();
    // The password is taken as written, untrimmed. Both time-outs keep their defaults.
    account.password = services.value(section, QStringLiteral("password"));
    account.caFile = services.value(QStringLiteral("tls"), QStringLiteral("cafile")).trimmed();
    return account;
}

bool MailSubmission::isUsableMailbox(const QString &mailbox)
{
    // One plain address: letters, digits and . _ + - before the @ (no empty
    // dot-separated part), dot-separated labels of letters, digits and -
    // after it. Nothing that could end an SMTP command or a header line, add
    // parameters to a mailto: link or change a path it names a folder in.
    static const QRegularExpression shape(
        QStringLiteral("^[A-Za-z0-9_+-]+(\\.[A-Za-z0-9_+-]+)*@[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)+$"));
    return mailbox.size() <= 254 && shape.match(mailbox).hasMatch();
}

QByteArray MailSubmission::encodedSubject(const QString &subject)
{
    const QByteArray utf8 = withoutLineBreaks(subject).toUtf8();
    // 42 bytes per encoded word ("=?UTF-8?B?" + 56 base64 characters + "?=",
    // 68 characters), so that even the first line, behind "Subject: ", stays
    // within 78; cut before a UTF-8 lead byte so each word decodes on its own.
    constexpr qsizetype maxBytes = 42;
    QList<QByteArray> words;
    qsizetype start = 0;
    // Each pass takes at most 42 bytes. If the cut would fall on a continuation byte (10xxxxxx),
    // it steps back to the lead byte. A 50-byte ASCII subject gives words of 42 and 8 bytes. An
    // empty subject gives no words and an empty header value.
    while (start < utf8.size()) {
        qsizetype end = std::min(start + maxBytes, utf8.size());
        while (end < utf8.size() && end > start && (uchar(utf8.at(end)) & 0xC0) == 0x80)
            --end;
        words.append("=?UTF-8?B?" + utf8.mid(start, end - start).toBase64() + "?=");
        start = end;
    }
    // A continuation line starts with a space. Readers unfold the lines and join adjacent encoded
    // words without the whitespace between them.
    return words.join("\r\n ");
}

QByteArray MailSubmission::message(const QString &mailbox, const QString &subject, const QDateTime &date)
{
    // Line breaks are stripped here too; send calls this only with a mailbox that passed
    // isUsableMailbox.
    const QByteArray address = withoutLineBreaks(mailbox).toUtf8();
    QByteArray text;
    text += "Date: " + date.toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    text += "From: <" + address + ">\r\n";
    text += "To: <" + address + ">\r\n";
    text += "Subject: " + encodedSubject(subject) + "\r\n";
    // A fresh UUID on each call, so two messages built from the same inputs still differ.
    text += "Message-ID: <" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + "@kestrune>\r\n";
    text += "MIME-Version: 1.0\r\n";
    text += "Content-Type: text/plain; charset=UTF-8\r\n";
    text += "Content-Transfer-Encoding: 8bit\r\n";
    // The header ends with the empty line, and nothing follows, so the body is empty.
    text += "\r\n";
    return text;
}

QString MailSubmission::send(const Account &account, const QString &subject, const std::atomic_bool *cancel)
{
    // Both checks run before libcurl is touched, so a bad configuration costs no connection.
    const QByteArray url = serverUrl(account.server);
    if (url.isEmpty())
        return QStringLiteral("no usable mail server is configured");
    if (!isUsableMailbox(account.mailbox))
        return QStringLiteral("no usable support mailbox is configured");
    initialiseCurl();
    CURL *curl = curl_easy_init();
    if (!curl)
        return QStringLiteral("libcurl could not start a transfer");

    // The address in angle brackets serves as both the MAIL FROM and the single recipient.
    const QByteArray envelope = '<' + account.mailbox.toUtf8() + '>';
    // With no login name configured, the mailbox logs in. A login happens only when a password is
    // set.
    const QByteArray user = (account.user.isEmpty() ? account.mailbox : account.user).toUtf8();
    const QByteArray password = account.password.toUtf8();
    const QByteArray caFile = account.caFile.toLocal8Bit();
    // reader, recipients and errorText are locals that libcurl points to, so they live until
    // curl_easy_perform returns.
    Reader reader{message(account.mailbox, subject, QDateTime::currentDateTime()), 0};
    curl_slist *recipients = curl_slist_append(nullptr, envelope.constData());
    // Zero-filled, so an empty first character after a failure means libcurl left no text, and the
    // generic text for the code is used instead.
    char errorText[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    // Only smtp is allowed, so the transfer cannot run under any other protocol.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp");
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    // Without signals, libcurl's time-outs work on a worker thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // STARTTLS whenever the server offers it; the peer is then verified.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    if (!password.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, envelope.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readMessage);
    curl_easy_setopt(curl, CURLOPT_READDATA, &reader);
    // Upload mode makes libcurl take the mail data from readMessage.
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(account.connectTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(account.timeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, checkCancel);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, cancel);
    // Progress callbacks are off by default; without this, checkCancel would never run and cancel
    // would have no effect.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

    const CURLcode code = curl_easy_perform(curl);
    // Both are freed before the result is read. errorText is a local array, so it stays readable
    // after cleanup.
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    if (code == CURLE_OK)
        return QString();
    if (code == CURLE_ABORTED_BY_CALLBACK)
        return QStringLiteral("the mail was cancelled");
    // libcurl's own text is used when it wrote one; trimming drops a trailing line break.
    return QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(code)).trimmed();
}

} // namespace kes
