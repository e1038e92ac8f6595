/*
 * Copies one magazine file from the FTP server's wwwroot/mobi folder into the e-reader sync folder
 * in two worker steps on one TransferTask: the first logs in, enters the remote folder and checks
 * the local folder, the second downloads the file. A shared Run holds what the sync works on, and
 * its phase tells the single finished handler whether connected() or downloaded() takes the
 * result; a non-null m_run marks a sync as running. Signals drive the window, and end() restores
 * it on every outcome.
 */
#include "online/MagazineSync.h"

#include "net/CurlTransfer.h"
#include "net/Download.h"
#include "net/Services.h"
#include "platform/Prompter.h"
#include "settings/Settings.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

#include <curl/curl.h>

#include <limits>

namespace kes {

namespace {

const QString RemoteFolder = QStringLiteral("wwwroot/mobi");

int barValue(qint64 bytes)
{
    // A negative count gives 0 and one above 2147483647 is held there, so a file over 2 GiB fills
    // the int bar without overflow.
    return int(std::clamp<qint64>(bytes, 0, std::numeric_limits<int>::max()));
}

// Logs in and changes into the remote folder, moving no data: the
// connection step, which tells an unreachable or refusing server apart
// before anything on this machine is looked at.
QString connectTo(const QUrl &folder, const TransferOptions &options, const std::atomic_bool *cancel)
{
    CurlTransfer transfer(folder, options, {}, cancel);
    if (!transfer.setupError().isEmpty())
        return transfer.setupError();
    curl_easy_setopt(transfer.handle(), CURLOPT_NOBODY, 1L);
    return transfer.perform();
}

} // namespace

// What one sync works on, fixed when it starts.
struct MagazineSync::Run {
    enum class Phase {
        Connecting,
        Downloading
    };
    Phase phase = Phase::Connecting;
    QString magazine;
    QUrl fileUrl;
    TransferOptions options;
    QString folder;
    QString target;
    bool folderMissing = false; // written by the worker before it reports
    // The last positive length announced, clamped; it stays 0 when the server never gives one, and
    // is the value the bar is filled to on success.
    int maximum = 0;
};

MagazineSync::MagazineSync(Settings &settings, QObject *parent)
    : QObject(parent)
    , services(&Services::load)
    , openFile([](const QUrl &file) { QDesktopServices::openUrl(file); })
    , m_settings(settings)
    , m_task(new TransferTask(this))
{
    connect(m_task, &TransferTask::finished, this, [this](const QString &error) {
        // A finished signal with no run under way is ignored; otherwise the phase chooses the
        // step.
        if (m_run && m_run->phase == Run::Phase::Connecting)
            connected(error);
        else if (m_run)
            downloaded(error);
    });
    connect(m_task, &TransferTask::progress, this, [this](qint64 total, qint64 received) {
        if (!m_run || m_run->phase != Run::Phase::Downloading)
            return;
        // Only a positive total that differs resets the maximum: an unknown length (-1) leaves the
        // bar's range alone while the received bytes still move it.
        if (total > 0 && barValue(total) != m_run->maximum) {
            m_run->maximum = barValue(total);
            Q_EMIT progressMaximumChanged(m_run->maximum);
        }
        Q_EMIT progressChanged(barValue(received));
    });
}

MagazineSync::~MagazineSync() = default;

QStringList MagazineSync::magazines()
{
    return {QStringLiteral("Economist"), QStringLiteral("NewYorker")};
}

QStringList MagazineSync::formats()
{
    return {QStringLiteral(".mobi"), QStringLiteral(".epub")};
}

QString MagazineSync::targetFile(const Settings &settings, const QString &magazine, const QString &format)
{
    return QDir(settings.kindleSyncTarget()).filePath(magazine + format);
}

QString MagazineSync::statusText(const Settings &settings)
{
    const bool custom = settings.intValue(SettingKey::KindleSys) == 2;
    const QString where = custom ? settings.stringValue(SettingKey::KindleDirect)
                                 : settings.stringValue(SettingKey::EbookFolderLabel);
    return QStringLiteral("正同步至 ") + where + QStringLiteral(" , 请稍后...");
}

QString MagazineSync::missingFolderMessage()
{
    return QStringLiteral("未找到同步目录,请检查 Kindle 是否已同电脑连接或者同步目录是否存在！");
}

QString MagazineSync::failureMessage()
{
    return QStringLiteral("同步出错！因为权限问题,请设置非C盘根目录作为同步目录。");
}

bool MagazineSync::isRunning() const
{
    return m_run != nullptr;
}

bool MagazineSync::start(const QString &magazine, const QString &format)
{
    // Only the fixed names pass, so remote and local names are built from them alone: "Economist"
    // with ".epub" fetches wwwroot/mobi/Economist.epub into Economist.epub of the sync folder.
    if (m_run || !magazines().contains(magazine) || !formats().contains(format))
        return false;
    // The pictures sync with the e-reader settings as saved.
    m_settings.loadKindle();
    const Services endpoints = services();
    // The worker lambdas hold their own reference to the Run, so end() dropping m_run does not
    // free what a worker still writes.
    auto run = std::make_shared<Run>();
    run->magazine = magazine;
    run->fileUrl = endpoints.ftpUrl(RemoteFolder + QLatin1Char('/') + magazine + format);
    run->options = endpoints.ftpOptions();
    run->folder = m_settings.kindleSyncTarget();
    run->target = targetFile(m_settings, magazine, format);
    m_run = run;

    Q_EMIT syncPanelShown(true);
    Q_EMIT headerEnabled(false);
    QUrl folderUrl = endpoints.ftpUrl(RemoteFolder);
    // A trailing "/" makes the URL name a folder, which the connection step enters; the path is
    // read fully encoded and set back in strict mode so its escapes are not encoded twice.
    if (folderUrl.isValid())
        folderUrl.setPath(folderUrl.path(QUrl::FullyEncoded) + QLatin1Char('/'), QUrl::StrictMode);
    m_task->start([run, folderUrl](const TransferTask::Context &context) {
        const QString error = connectTo(folderUrl, run->options, context.cancelFlag());
        // The local folder is looked at only once the server answered; an empty sync-folder
        // setting counts as missing.
        if (error.isEmpty())
            run->folderMissing = run->folder.isEmpty() || !QFileInfo(run->folder).isDir();
        return error;
    });
    return true;
}

void MagazineSync::connected(const QString &error)
{
    if (!error.isEmpty()) {
        fail(error);
        return;
    }
    // A missing folder ends the run with its own message and no log line, unlike a transfer error,
    // which goes through fail().
    if (m_run->folderMissing) {
        Prompter &prompter = Prompter::current();
        prompter.beep(Prompter::Icon::Error);
        prompter.show({missingFolderMessage(), QStringLiteral("Kestrune"), Prompter::Icon::Warning});
        end(false);
        return;
    }
    Q_EMIT statusChanged(statusText(m_settings));
    Q_EMIT picturesShown(false);
    Q_EMIT progressChanged(0);
    // The phase changes before the second start so that its progress reaches the bar and its
    // finished signal reaches downloaded().
    m_run->phase = Run::Phase::Downloading;
    const std::shared_ptr<Run> run = m_run;
    m_task->start([run](const TransferTask::Context &context) {
        const Download::Result result = Download::fetch(
            run->fileUrl, run->target, run->options,
            [&context](qint64 total, qint64 received) { context.progress(total, received); }, context.cancelFlag());
        return result.error;
    });
}

void MagazineSync::downloaded(const QString &error)
{
    if (!error.isEmpty()) {
        fail(error);
        return;
    }
    Q_EMIT progressChanged(m_run->maximum);
    Notifier::current().balloon(QStringLiteral("Kestrune"), m_run->magazine + QStringLiteral("已同步"),
                                Notifier::Icon::Information);
    // The path is copied first because end() releases the Run that holds it; the file is opened
    // only after finished(true) was emitted.
    const QString target = m_run->target;
    end(true);
    if (m_settings.boolValue(SettingKey::KindleOpen))
        openFile(QUrl::fromLocalFile(target));
}

void MagazineSync::fail(const QString &reason)
{
    qWarning("Kestrune: the magazine sync failed: %s", qPrintable(reason));
    Prompter::current().show({failureMessage(), QStringLiteral("Kestrune"), Prompter::Icon::Warning});
    end(false);
}

void MagazineSync::end(bool ok)
{
    // m_run goes first, so isRunning() is already false for whoever handles finished() and a new
    // start() from there is accepted.
    m_run.reset();
    // The pictures come back after a failure too, so the user can try again.
    Q_EMIT picturesShown(true);
    Q_EMIT syncPanelShown(false);
    Q_EMIT progressChanged(0);
    Q_EMIT headerEnabled(true);
    Q_EMIT finished(ok);
}

} // namespace kes
