/*
 * Fetches the PG18+ station list from the product FTP server and appends it to the station table.
 * fetch() downloads and parses pg18.cds on the TransferTask's worker into m_rows. applyRows() then
 * appends, saves and reloads the table on this object's thread. download() adds the list as it is;
 * refresh() first removes the old PG18+ rows; quiet runs show no failure message and do not
 * restore the window.
 */
#include "online/Pg18Supplement.h"

#include "catalogue/NodeRules.h"
#include "catalogue/StationTable.h"
#include "collections/ImportByName.h"
#include "collections/StationClears.h"
#include "net/Download.h"
#include "net/Services.h"
#include "platform/NetworkState.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"

#include <QFile>

namespace kes {

namespace {

void warn(const QString &text)
{
    Prompter::current().show({text, QStringLiteral("Kestrune"), Prompter::Icon::Warning, Prompter::Buttons::Ok, false});
}

} // namespace

Pg18Supplement::Pg18Supplement(StationTable &stations, QObject *parent)
    : QObject(parent)
    , m_stations(stations)
{
}

void Pg18Supplement::download()
{
    // A second request while a transfer runs is ignored, with no message.
    if (m_task.isRunning())
        return;
    if (!NetworkState::isOnline()) {
        warn(OfflineText);
        return;
    }
    // Only a menu download moves the tree to the favourites node, before the transfer starts.
    Q_EMIT goToNodeRequested(NodeTexts::Favourites);
    fetch(false);
}

void Pg18Supplement::refresh()
{
    if (m_task.isRunning())
        return;
    // Removal comes first and happens even when offline, so a refresh never adds a second copy of
    // the list.
    remove();
    if (!NetworkState::isOnline()) {
        warn(OfflineText);
        return;
    }
    fetch(true);
}

bool Pg18Supplement::remove()
{
    return StationClears(m_stations).removePg18();
}

void Pg18Supplement::fetch(bool quiet)
{
    const Services services = Services::load();
    const QUrl url = services.ftpUrl(RemotePath);
    const TransferOptions options = services.ftpOptions();
    const QString path = Paths::kesFile(FileName);
    // Emptied before the worker starts; only the worker writes it, and only applyRows reads it,
    // after finished.
    m_rows.clear();
    disconnect(&m_task, &TransferTask::finished, this, nullptr);
    // The earlier handler is dropped so each transfer triggers one applyRows with its own quiet
    // flag.
    connect(&m_task, &TransferTask::finished, this, [this, quiet](const QString &error) { applyRows(quiet, error); });
    m_task.start([this, url, options, path](const TransferTask::Context &context) {
        if (!url.isValid())
            return QStringLiteral("no FTP server configured");
        const Download::Result result = Download::fetch(url, path, options, {}, context.cancelFlag());
        if (!result.ok)
            return result.error;
        QString error;
        // A parse error becomes the task's error; the downloaded file is removed either way.
        ImportByName::loadFile(path, &m_rows, &error);
        QFile::remove(path);
        return error;
    });
}

void Pg18Supplement::applyRows(bool quiet, const QString &error)
{
    bool added = false;
    if (error.isEmpty()) {
        // Controls are disabled around the append; added reflects whether the save and reload
        // succeeded.
        m_stations.disableControls();
        m_stations.appendRows(m_rows);
        m_stations.enableControls();
        added = m_stations.commitAndReload();
    }
    m_rows.clear();
    // On failure a quiet run shows nothing, but finished(false) is still emitted.
    if (!added && !quiet)
        warn(FailedText);
    if (!quiet)
        Q_EMIT windowRestoreRequested();
    Q_EMIT finished(added);
}

} // namespace kes
