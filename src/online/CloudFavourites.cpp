/*
 * Keeps a copy of the user's favourites on the product's FTP server, in a folder named by the
 * mailbox setting. An upload gathers the starred or grouped rows, writes them to the local
 * shoucang.cds and sends that file on a worker. A download fetches the same remote file into that
 * local path and merges it into the table by name. One TransferTask serves both directions: each
 * start stores in m_whenDone the ending it needs, and the task's finished signal hands the error
 * text to it; failures show a warning box, successes a balloon, and both emit finished().
 */
#include "online/CloudFavourites.h"

#include "catalogue/CdsFormat.h"
#include "catalogue/NodeRules.h"
#include "catalogue/StationTable.h"
#include "net/Download.h"
#include "net/MailSubmission.h"
#include "net/Services.h"
#include "net/Upload.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"
#include "settings/Settings.h"

#include <QFile>

#include <utility>

namespace kes {

namespace {

const QString kFileName = QStringLiteral("shoucang.cds");

void warn(const QString &text)
{
    Prompter::current().show({text, QStringLiteral("Kestrune"), Prompter::Icon::Warning});
}

const QString kUploadFailed = QStringLiteral("收藏夹上传失败,请检查收藏夹是否为空或者系统是否已联网！");
const QString kDownloadFailed = QStringLiteral("收藏夹导入失败，未找到收藏夹文件！");

// The remote path of the cloud copy; invalid when no FTP server is configured.
QUrl remoteCopy(const Services &services, const QString &mailbox)
{
    return services.ftpUrl(QStringLiteral("wwwroot/uSeR/cn/") + mailbox + QLatin1Char('/') + kFileName);
}

} // namespace

CloudFavourites::CloudFavourites(StationTable &table, Settings &settings, QObject *parent)
    : QObject(parent)
    , m_table(table)
    , m_settings(settings)
{
    connect(&m_task, &TransferTask::progress, this, &CloudFavourites::progress);
    connect(&m_task, &TransferTask::finished, this, [this](const QString &error) {
        // The ending is taken out before it runs, so it runs once per transfer and a finished
        // signal with none stored does nothing.
        auto whenDone = std::exchange(m_whenDone, nullptr);
        if (whenDone)
            whenDone(error);
    });
}

CloudFavourites::~CloudFavourites() = default;

std::vector<Station> CloudFavourites::cloudRows(const StationTable &table)
{
    std::vector<Station> rows;
    for (const Station &row : table.rows()) {
        // A grouped row goes up even when it is not starred, and a starred row goes up even
        // without a group.
        if (row.text(Field::Favourite) == Vocab::kFavouriteMark || !row.text(Field::Group).isEmpty())
            rows.push_back(row);
    }
    return rows;
}

ImportByName::Parameters CloudFavourites::downloadParameters()
{
    ImportByName::Parameters parameters;
    parameters.found = ImportByName::FoundAction::FavouriteAndGroup;
    // Unlike the merge after a catalogue update, this list carries VideoKind and not Group.
    parameters.copied = {Field::Name,    Field::Country, Field::Category,      Field::BitRate,     Field::Language,
                         Field::Address, Field::Weibo,   Field::ListenAddress, Field::StationKind, Field::VideoKind};
    return parameters;
}

QString CloudFavourites::localCopy()
{
    return Paths::userFile(kFileName);
}

QString CloudFavourites::open()
{
    // goToNode is set by the main window; when it is unset the node is not changed, here and in
    // every other call that uses it.
    if (goToNode)
        goToNode(NodeTexts::Favourites);
    return QStringLiteral("您好，") + m_settings.stringValue(SettingKey::UserName);
}

bool CloudFavourites::checkedMailbox(QString *mailbox)
{
    *mailbox = m_settings.stringValue(SettingKey::UserMailbox).trimmed();
    if (mailbox->isEmpty()) {
        Prompter::current().beep(Prompter::Icon::Warning);
        warn(QStringLiteral("请先在“设置”窗口的“基本”页填写您的邮箱地址，再使用云端收藏夹！"));
        return false;
    }
    if (!MailSubmission::isUsableMailbox(*mailbox)) {
        Prompter::current().beep(Prompter::Icon::Warning);
        warn(QStringLiteral("邮箱地址无效，请在“设置”窗口的“基本”页填写正确的邮箱地址！"));
        return false;
    }
    return true;
}

bool CloudFavourites::upload()
{
    QString mailbox;
    // A busy task refuses with no message, so a second request during a transfer changes nothing.
    if (isBusy() || !checkedMailbox(&mailbox))
        return false;
    if (goToNode)
        goToNode(NodeTexts::Favourites);
    m_table.post();
    const std::vector<Station> rows = cloudRows(m_table);
    const Services services = Services::load();
    const QUrl url = remoteCopy(services, mailbox);
    QString error;
    // Three causes share one message: no row to send, no FTP server configured, or the local file
    // not written; only the last leaves error text, so only it is logged.
    if (rows.empty() || !url.isValid() || !CdsFormat::save(localCopy(), rows, &error)) {
        if (!error.isEmpty())
            qWarning("Kestrune: the favourites could not be saved for the upload: %s", qPrintable(error));
        warn(kUploadFailed);
        return false;
    }
    // The count is taken now, so the balloon reports the rows in the file sent even if the table
    // changes during the transfer.
    const int count = static_cast<int>(rows.size());
    m_whenDone = [this, count](const QString &error) { uploaded(error, count); };
    // The worker gets the file path, URL and options by value and never touches the table; an
    // empty error text from Upload::put is the success that uploaded() reads.
    m_task.start([source = localCopy(), url, options = services.ftpOptions()](const TransferTask::Context &context) {
        const Download::Result sent = Upload::put(
            source, url, options, [&](qint64 total, qint64 done) { context.progress(total, done); },
            context.cancelFlag());
        return sent.error;
    });
    Q_EMIT started();
    return true;
}

void CloudFavourites::uploaded(const QString &error, int rows)
{
    if (!error.isEmpty()) {
        qWarning("Kestrune: the favourites upload failed: %s", qPrintable(error));
        warn(kUploadFailed);
        Q_EMIT finished(false);
        return;
    }
    Notifier::current().balloon(QStringLiteral("收藏夹上传云端成功！"),
                                QStringLiteral("共上传了") + QString::number(rows) + QStringLiteral("条记录。"));
    Q_EMIT finished(true);
}

bool CloudFavourites::download()
{
    QString mailbox;
    if (isBusy() || !checkedMailbox(&mailbox))
        return false;
    if (goToNode)
        goToNode(NodeTexts::AllStations);
    const Services services = Services::load();
    const QUrl url = remoteCopy(services, mailbox);
    if (!url.isValid()) {
        warn(kDownloadFailed);
        return false;
    }
    m_whenDone = [this](const QString &error) { downloaded(error); };
    m_task.start([target = localCopy(), url, options = services.ftpOptions()](const TransferTask::Context &context) {
        const Download::Result got = Download::fetch(
            url, target, options, [&](qint64 total, qint64 done) { context.progress(total, done); },
            context.cancelFlag());
        return got.error;
    });
    Q_EMIT started();
    return true;
}

void CloudFavourites::downloaded(const QString &error)
{
    ImportByName::Result merged;
    // The merge runs only after a transfer that succeeded; the log names the transfer's error when
    // there was one, otherwise the merge's.
    if (error.isEmpty())
        merged = ImportByName::run(m_table, localCopy(), downloadParameters());
    if (!merged.ok) {
        // A failed merge leaves the table as its file holds it: nothing half-merged.
        qWarning("Kestrune: the favourites download failed: %s", qPrintable(error.isEmpty() ? merged.error : error));
        warn(kDownloadFailed);
        Q_EMIT finished(false);
        return;
    }
    Notifier::current().balloon(QStringLiteral("收藏夹同步成功!"), QStringLiteral("共导入了")
                                                                       + QString::number(merged.fileRows)
                                                                       + QStringLiteral("条记录。"));
    if (goToNode)
        goToNode(NodeTexts::AllStations);
    // The local copy is removed only after a merge that succeeded; after a failure the downloaded
    // file stays in the user folder.
    QFile::remove(localCopy());
    Q_EMIT finished(true);
}

} // namespace kes
