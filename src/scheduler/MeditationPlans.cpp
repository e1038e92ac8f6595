/*
 * Builds meditation plans from services.ini settings and page input. The constructor fixes the
 * music folder, archive address and support mail once. downloadJob hands a worker a job that
 * fetches and unpacks the archive. planFor and rowTexts together give what PlanBook::add writes as
 * a new row. The track list file is kept apart from the folder: loadList and saveList store names
 * in a text file, while tracksOnDisk scans the folder itself.
 */
#include "scheduler/MeditationPlans.h"

#include "net/Download.h"
#include "net/Services.h"
#include "net/ZipExtractor.h"
#include "platform/Paths.h"
#include "scheduler/PlanRules.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrlQuery>

namespace kes {

namespace {

const QString ListFile = QStringLiteral("med.txt");

// Minutes as the number conversion reads them; its error text when it cannot.
bool readMinutes(const QString &text, int &minutes, QString &problem)
{
    // Rejects text toInt cannot read and negative values alike, so "-5" gets the same message as
    // "abc". problem is only ever set here, so the caller must clear it first, as planFor does.
    bool ok = false;
    minutes = text.toInt(&ok);
    if (!ok || minutes < 0)
        problem = QStringLiteral("'%1' is not a valid integer value").arg(text);
    return problem.isEmpty();
}

} // namespace

MeditationPlans::MeditationPlans(const Services &services)
{
    QString folder = services.value(QStringLiteral("meditation"), QStringLiteral("folder")).trimmed();
    // An empty result from this call falls back to "Meditation" under the data folder.
    const QString relative = ZipExtractor::safeRelativePath(folder); // stays inside the data folder
    m_folder = Paths::userDataDir() + QLatin1Char('/') + (relative.isEmpty() ? QStringLiteral("Meditation") : relative);
    m_archive = services.value(QStringLiteral("meditation"), QStringLiteral("archive")).trimmed();
    // Only a non-empty site root supplies the default, so with neither setting the address stays
    // empty and the download job reports it.
    if (m_archive.isEmpty() && !services.siteRoot().isEmpty())
        m_archive = services.siteRoot() + QStringLiteral("/voan/music.zip");
    m_mail = services.value(QStringLiteral("mail"), QStringLiteral("support")).trimmed();
}

QString MeditationPlans::archivePath()
{
    return Paths::userFile(QStringLiteral("music.zip"));
}

QUrl MeditationPlans::submitMailUrl() const
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(m_mail);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), QStringLiteral("我要提交冥想音乐！"));
    url.setQuery(query);
    return url;
}

QStringList MeditationPlans::modes()
{
    return {QStringLiteral("安然入睡"), QStringLiteral("小憩一下")};
}

QString MeditationPlans::actionForMode(const QString &mode)
{
    return mode == QStringLiteral("小憩一下") ? PlanVocab::Sleep : PlanVocab::ShutDown;
}

QString MeditationPlans::explanation()
{
    return QStringLiteral("冥想是一种改变意识的形式，它通过获得深度的宁静状态而增强自我知识和良好状态。 "
                          "就是停止知性和理性的大脑皮质作用，而使自律神经呈现活络状态。"
                          "简单的说就是停止意识对外的一切活动，而达到忘我之境的一种心灵自律行为。");
}

QStringList MeditationPlans::loadList()
{
    QFile file(Paths::kesFile(ListFile));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // SkipEmptyParts drops blank lines, including the empty piece after the final newline that
    // saveList writes.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool MeditationPlans::saveList(const QStringList &tracks)
{
    Paths::ensureUserFolders();
    // QSaveFile writes to a temporary file and replaces the list only on commit, so a failed write
    // leaves the old list intact.
    QSaveFile file(Paths::kesFile(ListFile));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    for (const QString &track : tracks)
        file.write(track.toUtf8() + '\n');
    return file.commit();
}

QStringList MeditationPlans::tracksOnDisk() const
{
    QStringList tracks;
    const QDir folder(m_folder);
    // Paths come back relative to the folder, such as sub/a.mp3, and are sorted so the order does
    // not depend on directory order.
    QDirIterator it(m_folder, {QStringLiteral("*.mp3")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        tracks.append(folder.relativeFilePath(it.next()));
    tracks.sort();
    return tracks;
}

QString MeditationPlans::trackPath(const QString &track) const
{
    return m_folder + QLatin1Char('/') + track;
}

TransferTask::Job MeditationPlans::downloadJob() const
{
    // Captures copies rather than this, so the job does not touch the object while it runs on the
    // worker.
    return [address = QUrl(m_archive), folder = m_folder](const TransferTask::Context &context) -> QString {
        if (address.isEmpty())
            return QStringLiteral("services.ini names no meditation music archive");
        const QString archive = archivePath();
        Download::Options options;
        options.expectZip = true;
        const Download::Result download = Download::fetch(
            address, archive, options, [&context](qint64 total, qint64 received) { context.progress(total, received); },
            context.cancelFlag());
        if (!download.ok)
            return download.error;
        // After a successful download, the archive is removed whether or not extraction succeeded.
        // The extraction error, empty on success, is the job's result.
        const QString error
            = ZipExtractor::extract(archive, folder, ZipExtractor::Limits(), context.cancelFlag()).error;
        QFile::remove(archive);
        return error;
    };
}

bool MeditationPlans::planFor(const Request &request, const QDateTime &now, PlanBook::Entry &entry,
                              QString &problem) const
{
    problem.clear();
    if (request.track.isEmpty() || request.startMinutes.isEmpty() || request.endMinutes.isEmpty()) {
        problem = QStringLiteral("冥想音乐、开始及结束时间不能为空哦！");
        return false;
    }
    int start = 0, end = 0;
    // The end minutes are read only when the start parses, so problem holds the first error.
    if (!readMinutes(request.startMinutes, start, problem) || !readMinutes(request.endMinutes, end, problem))
        return false;
    // Both times count from now, not the end from the start.
    entry.stationName = QFileInfo(request.track).fileName();
    entry.cycle = request.cycle;
    // Example: at 22:50 with start 5 and end 30, the plan runs 22:55 to 23:20. Times past midnight
    // wrap, because only the time of day is kept.
    entry.start = now.addSecs(qint64(start) * 60).time();
    entry.end = now.addSecs(qint64(end) * 60).time();
    entry.kind = request.kind;
    entry.action = request.action;
    return true;
}

QList<std::pair<Field, QString>> MeditationPlans::rowTexts(const Request &request) const
{
    return {{Field::Country, QStringLiteral("中国")},
            {Field::Category, QStringLiteral("冥想")},
            {Field::Address, trackPath(request.track)},
            {Field::StationKind, QStringLiteral("普通电台")}};
}

} // namespace kes
