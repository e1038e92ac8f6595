#pragma once

#include <QString>

#include <functional>

namespace kes {

// How one transfer over libcurl is bounded and whom it logs in as. The same
// options serve downloads and uploads, over http, https and ftp.
struct TransferOptions {
    int connectTimeoutSeconds = 20;
    // Below lowSpeedBytes per second for lowSpeedSeconds ends the transfer.
    int lowSpeedBytes = 1;
    int lowSpeedSeconds = 30;
    int maxRedirects = 5;
    qint64 maxBytes = 0;    // 0: no bound
    bool expectZip = false; // the body must be a zip archive
    // A PEM file of certificate authorities to trust instead of the system's
    // (a deployment's private servers); empty: the system's store.
    QString caFile;
    // The FTP account; empty for anonymous transfers.
    QString user;
    QString password;
};

// Announced length (-1 when unknown) and bytes moved so far.
using TransferProgress = std::function<void(qint64 total, qint64 done)>;

} // namespace kes
