#include "playback/Recorder.h"

#include "platform/Paths.h"
#include "platform/Prompter.h"
#include "playback/RecordingEncoder.h"
#include "settings/Settings.h"

#include <QDir>
#include <QFileInfo>

namespace kes {

namespace {
const QString caption = QStringLiteral("Kestrune");
constexpr int MaxFileNameBytes = 255; // a file name's limit on the common file systems

QString timeStamp(const QDateTime &start)
{
    return start.toString(QStringLiteral("yyyyMMddHHmmss"));
}
} // namespace

Recorder::Recorder(RecordingEncoder &encoder, Host &host)
    : m_encoder(encoder)
    , m_host(host)
{
}

QString Recorder::safeFileStem(const QString &title)
{
    // The slash and NUL cannot stand in a file name here; everything else the
    // station is called by is kept (dots included).
    QString stem = title;
    stem.replace(QLatin1Char('/'), QLatin1Char('_'));
    stem.replace(QChar(0), QLatin1Char('_'));
    // Leave room for " - yyyymmddhhnnss.mp3" within the name length limit,
    // cutting only between whole characters.
    const int room = MaxFileNameBytes - int(QStringLiteral(" - 20240309180507.mp3").toUtf8().size());
    while (stem.toUtf8().size() > room) {
        stem.chop(1);
        if (!stem.isEmpty() && stem.back().isHighSurrogate())
            stem.chop(1);
    }
    return stem;
}

QString Recorder::fileName(const QString &folder, const QString &title, const QDateTime &start)
{
    return QDir(folder).filePath(safeFileStem(title) + QStringLiteral(" - ") + timeStamp(start)
                                 + QStringLiteral(".mp3"));
}

QString Recorder::unusedFileName(const QString &folder, const QString &title, const QDateTime &start)
{
    // Two recordings started within the same second must not share a file:
    // the later one gets " (2)", " (3)", ... before the extension.
    const QString first = fileName(folder, title, start);
    QString candidate = first;
    for (int copy = 2; QFileInfo::exists(candidate); ++copy)
        candidate = first.chopped(4) + QStringLiteral(" (%1).mp3").arg(copy);
    return candidate;
}

bool Recorder::isUsableFolder(const QString &folder)
{
    return !folder.isEmpty() && QFileInfo(folder).isDir();
}

QString Recorder::defaultFolder()
{
    return Paths::kesFile(QStringLiteral("Records"));
}

Recorder::Options Recorder::Options::fromSettings(const Settings &settings)
{
    Options options;
    options.folder = settings.stringValue(SettingKey::RecordingFolder);
    options.background = settings.boolValue(SettingKey::BackgroundRecording);
    options.openFolder = settings.boolValue(SettingKey::OpenFolderAfterRecording);
    options.openCloud = settings.boolValue(SettingKey::OpenCloudDriveAfterRecording);
    options.cloudAddress = settings.cloudDriveAddress();
    return options;
}

QString Recorder::modeHint(bool background)
{
    return background ? QStringLiteral("当前模式：后台录音") : QStringLiteral("当前模式：正常录音");
}

Recorder::Indicators Recorder::indicators() const
{
    if (m_recording)
        return {true, 1, QStringLiteral("停止录音"), QStringLiteral("停止录制当前电台"), 1, true};
    return {false, 0, QStringLiteral("开始录音"), QStringLiteral("录制当前电台"), 0, false};
}

Recorder::Outcome Recorder::command(const Options &options, const QString &title, const QDateTime &now)
{
    m_mutedByCommand = false;
    if (options.background && !m_recording && !m_host.isMuted()) {
        m_host.toggleMute();
        m_mutedByCommand = true;
    }
    return recordRadio(options, title, now);
}

Recorder::Outcome Recorder::recordRadio(const Options &options, const QString &title, const QDateTime &now)
{
    Outcome outcome;
    if (m_recording) {
        // Stopping is always possible, also while the stream stalls: the
        // file must be closed whatever state the stream is in.
        stop(options);
        outcome = Outcome::Stopped;
    } else if (!m_host.streamPlaying()) {
        Prompter::current().inform(QStringLiteral("只能在播放状态下使用录音功能哦！"), caption, true);
        outcome = Outcome::NotPlaying;
    } else if (!isUsableFolder(options.folder)) {
        Prompter::current().beep(Prompter::Icon::Error);
        Prompter::current().inform(QStringLiteral("当前录音目录为空或者不存在,请选择“录音设置”标签,重新进行设置。"),
                                   caption, true);
        m_host.showRecordingSettings();
        outcome = Outcome::NoFolder;
    } else {
        outcome = start(options, title, now);
    }
    m_gridItemEnabled = false;
    m_mutedByCommand = false;
    m_host.stopPlanCompletionTimer();
    return outcome;
}

Recorder::Outcome Recorder::start(const Options &options, const QString &title, const QDateTime &now)
{
    m_file = unusedFileName(options.folder, title, now);
    if (!m_encoder.startRecording(m_file)) {
        // Reported, and nothing pretends to record; a mute that only this
        // command applied is taken back.
        Prompter::current().error(QStringLiteral("无法创建录音文件,请检查录音目录是否可以写入：\r\n") + m_file, caption,
                                  true);
        if (m_mutedByCommand && m_host.isMuted())
            m_host.toggleMute();
        return Outcome::StartFailed;
    }
    m_recording = true;
    m_trayPicture = TrayRecording;
    return Outcome::Started;
}

bool Recorder::abandon()
{
    if (!m_recording)
        return false;
    m_encoder.stopRecording();
    m_recording = false;
    m_trayPicture = TrayIdle;
    if (m_host.isMuted())
        m_host.toggleMute();
    return true;
}

void Recorder::stop(const Options &options)
{
    m_encoder.stopRecording();
    m_recording = false;
    m_trayPicture = TrayIdle;
    if (options.openFolder)
        m_host.openFolder(options.folder);
    if (options.openCloud && !options.cloudAddress.isEmpty())
        m_host.openUrl(options.cloudAddress);
    if (m_host.isMuted())
        m_host.toggleMute();
}

} // namespace kes
