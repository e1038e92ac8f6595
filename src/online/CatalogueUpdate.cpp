#include "online/CatalogueUpdate.h"

#include "catalogue/CdsFormat.h"
#include "catalogue/NodeRules.h"
#include "catalogue/StationTable.h"
#include "collections/ImportByName.h"
#include "net/Download.h"
#include "net/Services.h"
#include "online/DatabaseNews.h"
#include "online/HeldNews.h"
#include "platform/NetworkState.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"
#include "settings/Settings.h"

#include <QFile>

namespace kes {

namespace {

// A downloaded catalogue is taken only when it holds stations.
QString checkCatalogue(const QString &path)
{
    std::vector<Station> rows;
    QString error;
    if (!ImportByName::loadFile(path, &rows, &error))
        return error;
    if (rows.empty())
        return QStringLiteral("the catalogue holds no stations");
    return QString();
}

// The download waits in the program's own folder until it has been checked:
// a file of that name in the user's documents is the user's, not ours.
QString downloadedCopy()
{
    return Paths::kesFile(QStringLiteral("rd.cds"));
}

} // namespace

CatalogueUpdate::CatalogueUpdate(StationTable &stations, Settings &settings, HeldNews &news, QObject *parent)
    : QObject(parent)
    , m_stations(stations)
    , m_settings(settings)
    , m_news(news)
{
    connect(&m_task, &TransferTask::finished, this, [this](const QString &error) {
        const QString path = downloadedCopy();
        const bool updated = error.isEmpty() && installDownload(path);
        if (error.isEmpty())
            QFile::remove(path);
        // A server that failed is told, never reported as a success.
        if (!updated)
            Notifier::current().notify(QStringLiteral("Kestrune"), FailedText, QString());
        finish(updated);
    });
}

void CatalogueUpdate::run()
{
    if (m_running)
        return;
    m_running = true;
    Q_EMIT windowHideRequested();
    // All stations, then the favourites node: the view lists the favourites.
    Q_EMIT goToNodeRequested(NodeTexts::AllStations);
    Q_EMIT goToNodeRequested(NodeTexts::Favourites);
    saveFavourites();
    Notifier::current().notify(QStringLiteral("Kestrune"), QStringLiteral("正在更新数据库,请稍后..."), QString());

    if (!NetworkState::isOnline()) {
        Prompter &prompter = Prompter::current();
        prompter.beep(Prompter::Icon::Error);
        prompter.show({FailedText, QStringLiteral("Kestrune"), Prompter::Icon::Warning, Prompter::Buttons::Ok, false});
        finish(false);
        return;
    }
    // Every row shows, so that the merge finds the favourites in the new table.
    m_stations.setFiltered(false);
    m_stations.setFilter(QString());
    m_stations.setFiltered(true);
    startDownload();
}

bool CatalogueUpdate::saveFavourites()
{
    std::vector<Station> favourites;
    for (int row = 0; row < m_stations.count(); ++row) {
        if (m_stations.viewRow(row).text(Field::Favourite) == Vocab::kFavouriteMark)
            favourites.push_back(m_stations.viewRow(row));
    }
    QString error;
    return CdsFormat::save(Paths::userFile(FavouritesFile), favourites, &error);
}

void CatalogueUpdate::startDownload()
{
    const Services services = Services::load();
    const QUrl url = services.ftpUrl(RemotePath);
    const TransferOptions options = services.ftpOptions();
    const QString path = downloadedCopy();
    m_task.start([url, options, path](const TransferTask::Context &context) {
        if (!url.isValid())
            return QStringLiteral("no FTP server configured");
        const Download::Result result = Download::fetch(url, path, options, {}, context.cancelFlag());
        if (!result.ok)
            return result.error;
        const QString problem = checkCatalogue(path);
        if (!problem.isEmpty())
            QFile::remove(path);
        return problem;
    });
}

// Loads the checked download and makes it the user's rd.cds; on any failure
// the table and its file stay as they were.
bool CatalogueUpdate::installDownload(const QString &path)
{
    QString target = m_stations.fileName();
    if (target.isEmpty())
        target = Paths::userFile(QStringLiteral("rd.cds"));
    if (!m_stations.load(path)) {
        m_stations.setFileName(target);
        return false;
    }
    m_stations.setFileName(target);
    if (m_stations.commit())
        return true;
    m_stations.load(target);
    return false;
}

void CatalogueUpdate::finish(bool updated)
{
    // The favourites come back by name: found rows are marked again, the
    // others are added with their fields and group.
    const QString favouritesPath = Paths::userFile(FavouritesFile);
    std::vector<Station> favourites;
    QString error;
    if (ImportByName::loadFile(favouritesPath, &favourites, &error)) {
        if (favourites.size() > size_t(FavouritesCapacity))
            favourites.resize(FavouritesCapacity);
        ImportByName::Parameters parameters;
        parameters.found = ImportByName::FoundAction::FavouriteOnly;
        parameters.copied = {Field::Name,    Field::Country, Field::Category,      Field::BitRate,     Field::Language,
                             Field::Address, Field::Weibo,   Field::ListenAddress, Field::StationKind, Field::Group};
        parameters.markFavourite = true;
        ImportByName::merge(m_stations, favourites, parameters);
    }
    m_stations.commitAndReload();

    if (updated)
        Notifier::current().notify(QStringLiteral("Kestrune"), QStringLiteral("电台数据库更新成功！"), m_news.memo());
    Q_EMIT windowRestoreRequested();
    Q_EMIT goToNodeRequested(NodeTexts::AllStations);
    QFile::remove(favouritesPath);

    // Recorded only for a catalogue that arrived, so that a failed update
    // still shows that a newer one exists.
    if (updated && DatabaseNews::versionNumber(m_news.serverVersion())) {
        m_settings.setValue(SettingKey::CatalogueVersion, m_news.serverVersion().trimmed());
        m_settings.save();
    }
    m_running = false;
    Q_EMIT finished(updated);
}

} // namespace kes
