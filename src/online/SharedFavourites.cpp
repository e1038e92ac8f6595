/*
 * Decides what a press on the recommendation label does, fetches the published shared list into
 * the user's sc.cds on a TransferTask worker, and then either merges it into the station table or
 * hands its path to the preview. fetch() stores one completion callback in m_whenDone and runs
 * HEAD then GET off the UI thread. The task's finished signal hands the error back, and merge() or
 * the preview callback acts on it. Only one fetch runs at a time, since both entry points return
 * false while the task is busy.
 */
#include "online/SharedFavourites.h"

#include "catalogue/NodeRules.h"
#include "catalogue/StationTable.h"
#include "net/Download.h"
#include "net/MailSubmission.h"
#include "net/Services.h"
#include "online/CloudFavourites.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"

#include <QFileInfo>

#include <utility>

namespace kes {

namespace {

const QString kFailed = QStringLiteral("收藏夹导入失败，未找到收藏夹文件！");

void warnFailed()
{
    Prompter::current().show({kFailed, QStringLiteral("Kestrune"), Prompter::Icon::Warning});
}

} // namespace

QString SharedFavourites::labelHint(const QString &labelText, const QString &recommender, const QString &genre)
{
    // Any label other than the shared one shows the genre text. The shared hint puts a carriage
    // return between its two actions.
    if (labelText != sharedLabelText())
        return genre;
    return QStringLiteral("左键下载<") + recommender + QStringLiteral(">的共享夹内容\r右键查看共享收藏夹内容");
}

SharedFavourites::PressAction SharedFavourites::pressAction(const QString &labelText, Qt::MouseButton button)
{
    const bool shared = labelText == sharedLabelText();
    // Middle and other buttons do nothing, and so does a right press on a station name.
    if (button == Qt::LeftButton)
        return shared ? PressAction::SynchroniseShared : PressAction::PlayStation;
    if (button == Qt::RightButton && shared)
        return PressAction::PreviewShared;
    return PressAction::Nothing;
}

QString SharedFavourites::localCopy()
{
    return Paths::userFile(QStringLiteral("sc.cds"));
}

QUrl SharedFavourites::listUrl(const Services &services)
{
    const QString support = services.value(QStringLiteral("mail"), QStringLiteral("support")).trimmed();
    // The support mailbox becomes part of the path, as in "/uSeR/cn/<mailbox>/sc.cds". An unusable
    // mailbox therefore yields an invalid URL before siteUrl() is asked.
    if (!MailSubmission::isUsableMailbox(support))
        return QUrl();
    return services.siteUrl(QStringLiteral("/uSeR/cn/") + support + QStringLiteral("/sc.cds"));
}

ImportByName::Parameters SharedFavourites::synchronisationParameters()
{
    ImportByName::Parameters parameters;
    parameters.found = ImportByName::FoundAction::FavouriteOnly;
    // The twelve fields listed here are copied from the file. merge() passes these parameters to
    // ImportByName::run().
    parameters.copied
        = {Field::Name,  Field::Country,       Field::Category,    Field::BitRate, Field::Language, Field::Address,
           Field::Weibo, Field::ListenAddress, Field::StationKind, Field::Group,   Field::Custom1,  Field::VideoKind};
    parameters.markFavourite = true;
    return parameters;
}

SharedFavourites::SharedFavourites(StationTable &table, QObject *parent)
    : QObject(parent)
    , m_table(table)
{
    connect(&m_task, &TransferTask::finished, this, [this](const QString &error) {
        // The callback is cleared before it runs, so each fetch calls it at most once.
        auto whenDone = std::exchange(m_whenDone, nullptr);
        if (whenDone)
            whenDone(error);
    });
}

SharedFavourites::~SharedFavourites() = default;

void SharedFavourites::press(const QString &labelText, Qt::MouseButton button)
{
    switch (pressAction(labelText, button)) {
    case PressAction::SynchroniseShared: synchronise(); break;
    case PressAction::PreviewShared: previewShared(); break;
    case PressAction::PlayStation:
        if (playByName && !labelText.isEmpty())
            playByName(labelText);
        break;
    case PressAction::Nothing: break;
    }
}

bool SharedFavourites::fetch(std::function<void(const QString &error)> whenDone)
{
    // The configuration is read anew on each fetch. The worker lambda captures target, URL and
    // options by value and never touches this object.
    const Services services = Services::load();
    const QUrl url = listUrl(services);
    if (!url.isValid())
        return false;
    m_whenDone = std::move(whenDone);
    m_task.start([target = localCopy(), url, options = services.webOptions()](const TransferTask::Context &context) {
        const Download::Result head = Download::head(url, options, context.cancelFlag());
        // Status 0 means no answer came, so the GET is skipped and an error is reported.
        if (head.status == 0)
            return head.error.isEmpty() ? QStringLiteral("no answer") : head.error;
        // The body replaces sc.cds only when it all arrived with status 200.
        const Download::Result got = Download::fetch(url, target, options, {}, context.cancelFlag());
        // Any answer with a status counts as success here. A non-200 reply returns no error, so
        // merge() proceeds with whatever sc.cds already holds.
        if (got.ok || (got.status != 0 && got.status != 200))
            return QString();
        return got.error.isEmpty() ? QStringLiteral("no answer") : got.error;
    });
    Q_EMIT started();
    return true;
}

bool SharedFavourites::synchronise()
{
    if (isBusy())
        return false;
    if (goToNode)
        goToNode(NodeTexts::AllStations);
    // Unlike previewShared(), a missing address shows the failure warning.
    if (!fetch([this](const QString &error) { merge(error); })) {
        warnFailed();
        return false;
    }
    return true;
}

void SharedFavourites::merge(const QString &error)
{
    ImportByName::Result merged;
    if (!error.isEmpty())
        merged.error = error;
    else if (!QFileInfo::exists(localCopy()))
        merged.error = QStringLiteral("no copy of the list was ever fetched");
    else
        merged = ImportByName::run(m_table, localCopy(), synchronisationParameters());
    // A network error, or no sc.cds at all, reaches this warning without running the import.
    if (!merged.ok) {
        qWarning("Kestrune: the shared favourites could not be merged: %s", qPrintable(merged.error));
        warnFailed();
        Q_EMIT synchronised(false);
        return;
    }
    Notifier::current().balloon(QStringLiteral("收藏夹同步成功!"), QStringLiteral("共导入了")
                                                                       + QString::number(merged.fileRows)
                                                                       + QStringLiteral("条记录。"));
    if (goToNode)
        goToNode(NodeTexts::AllStations);
    Q_EMIT synchronised(true);
}

bool SharedFavourites::previewShared()
{
    if (isBusy())
        return false;
    if (goToNode)
        goToNode(NodeTexts::AllStations);
    // A network failure ends it without a message, before the window opens.
    return fetch([this](const QString &error) {
        if (error.isEmpty())
            Q_EMIT previewReady(localCopy());
        else
            qWarning("Kestrune: the shared favourites could not be fetched: %s", qPrintable(error));
    });
}

} // namespace kes
