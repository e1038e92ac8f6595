/*
 * Opens folders and web addresses for the recorder through the desktop's default handlers.
 */
#include "app/RecorderHost.h"

#include <QDesktopServices>
#include <QUrl>

namespace kes {

void RecorderHost::openFolder(const QString &folder)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void RecorderHost::openUrl(const QString &url)
{
    QDesktopServices::openUrl(QUrl(url));
}

} // namespace kes
