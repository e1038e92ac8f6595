#pragma once

#include "net/Download.h"

namespace kes {

// One file uploaded over libcurl to an ftp address, replacing the remote file
// of that name. The remote folder must exist: an upload never creates one.
// Blocking, like Download, and secured and bounded the same way.
class Upload {
public:
    static Download::Result put(const QString &sourcePath, const QUrl &url, const TransferOptions &options,
                                const TransferProgress &progress = {}, const std::atomic_bool *cancel = nullptr);
};

} // namespace kes
