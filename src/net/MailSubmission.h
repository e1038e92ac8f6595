#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <atomic>

namespace kes {

class Services;

// One short mail to one mailbox over SMTP (libcurl): subject only, no body.
// The connection is upgraded with STARTTLS whenever the server offers it and
// the server's certificate is then verified (against the configured trust
// store); the login follows when an account is configured. Connecting and the
// whole exchange are bounded by time-outs. A blocking call, meant for a
// worker thread (TransferTask).
class MailSubmission {
public:
    struct Account {
        QString server;   // host or host:port (25 when none is given)
        QString mailbox;  // sender and the one recipient
        QString user;     // the login; empty: the mailbox
        QString password; // empty: no login
        QString caFile;   // PEM trust store; empty: the system's
        int connectTimeoutSeconds = 20;
        int timeoutSeconds = 60;
    };

    // The support mailbox and its server from services.ini ([mail] support,
    // host, user, password; [tls] cafile).
    static Account supportAccount(const Services &services);

    // Sends the mail; returns the error text, empty on success. The text
    // never holds the password.
    static QString send(const Account &account, const QString &subject, const std::atomic_bool *cancel = nullptr);

    // The message as it goes over the wire: the header lines with the
    // subject RFC 2047-encoded, then an empty body.
    static QByteArray message(const QString &mailbox, const QString &subject, const QDateTime &date);
    // The subject as encoded words of UTF-8 (base64), folded onto
    // continuation lines of at most 78 characters; CR and LF are dropped.
    static QByteArray encodedSubject(const QString &subject);
    // Whether a mailbox may stand in the envelope and the header lines.
    static bool isUsableMailbox(const QString &mailbox);
};

} // namespace kes
