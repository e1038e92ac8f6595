/*
 * Decides whether a newer build is offered. buildNumber() turns a dotted version into a number,
 * evaluate() compares it with the build in a downloaded ProgramUpdateOffer, and run() downloads
 * the description and then evaluates it. start() runs run() on a TransferTask worker and emits
 * finished with the result on this object's thread.
 */
#include "online/ProgramUpdateCheck.h"

#include "net/Download.h"
#include "net/TransferTask.h"

#include <QVersionNumber>

#include <memory>

namespace kes {

namespace {

constexpr qint64 MaxDescriptionBytes = 1024 * 1024;

} // namespace

std::optional<int> ProgramUpdateCheck::buildNumber(const QString &version)
{
    qsizetype suffix = 0;
    // The whole trimmed text must parse: for "9.2.0-beta" the suffix index is 5, not 10, so the
    // text is rejected.
    const QVersionNumber number = QVersionNumber::fromString(version.trimmed(), &suffix);
    if (number.isNull() || suffix != version.trimmed().size())
        return std::nullopt;
    const QString digits = QString::number(number.majorVersion()) + QString::number(number.minorVersion())
                           + QString::number(number.microVersion());
    bool ok = false;
    // toInt fails when the digits overflow an int, for example "99999.99999.9", and gives nothing.
    const int build = digits.toInt(&ok);
    return ok ? std::optional<int>(build) : std::nullopt;
}

QString ProgramUpdateCheck::runningVersion()
{
    return QStringLiteral(KES_PROGRAM_VERSION);
}

std::optional<int> ProgramUpdateCheck::runningBuildNumber()
{
    return buildNumber(runningVersion());
}

ProgramUpdateCheck::Result ProgramUpdateCheck::evaluate(const QString &descriptionPath,
                                                        std::optional<int> runningBuild)
{
    Result result;
    // NoOffer stands unless both the offer and the running build are known; run()'s bare Result()
    // keeps DownloadFailed.
    result.outcome = Outcome::NoOffer;
    const std::optional<ProgramUpdateOffer> offer = ProgramUpdateOffer::load(descriptionPath);
    if (!offer || !runningBuild)
        return result;
    result.offer = *offer;
    result.runningBuild = *runningBuild;
    // Equal builds count as up to date; 9.10.0 (9100) is newer than 9.2.0 (920).
    result.outcome = *runningBuild < offer->build ? Outcome::Newer : Outcome::UpToDate;
    return result;
}

ProgramUpdateCheck::Result ProgramUpdateCheck::run(const QUrl &url, const TransferOptions &options,
                                                   const QString &descriptionPath, std::optional<int> runningBuild,
                                                   const std::atomic_bool *cancel)
{
    TransferOptions bounded = options;
    // The description is capped at MaxDescriptionBytes, whatever the caller's options say.
    bounded.maxBytes = MaxDescriptionBytes;
    if (!Download::fetch(url, descriptionPath, bounded, {}, cancel).ok)
        return Result();
    return evaluate(descriptionPath, runningBuild);
}

ProgramUpdateCheck::ProgramUpdateCheck(QObject *parent)
    : QObject(parent)
    , m_task(new TransferTask(this))
{
}

ProgramUpdateCheck::~ProgramUpdateCheck() = default;

bool ProgramUpdateCheck::start(const QUrl &url, const TransferOptions &options, const QString &descriptionPath,
                               std::optional<int> runningBuild)
{
    if (m_task->isRunning())
        return false;
    // Written by the worker, read here once it has ended.
    auto result = std::make_shared<Result>();
    disconnect(m_task, &TransferTask::finished, this, nullptr);
    // The worker always returns an empty error, so the Result alone carries the outcome.
    connect(m_task, &TransferTask::finished, this, [this, result] { Q_EMIT finished(*result); });
    return m_task->start([=](const TransferTask::Context &context) {
        *result = run(url, options, descriptionPath, runningBuild, context.cancelFlag());
        return QString();
    });
}

bool ProgramUpdateCheck::isRunning() const
{
    return m_task->isRunning();
}

} // namespace kes
