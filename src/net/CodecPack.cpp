/*
 * Decides from services.ini whether the codec folder is full enough for TV playback and, when it
 * is not, tells the user and starts the installer. folder resolves the configured name,
 * countEntries walks it, isComplete applies the threshold, and checkBeforeTv chains them.
 */
#include "net/CodecPack.h"

#include "net/Services.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace kes {

QString CodecPack::folder(const Services &services)
{
    const QString named = services.value(QStringLiteral("codecs"), QStringLiteral("folder")).trimmed();
    if (named.isEmpty())
        return QString();
    // A relative name is resolved under the user data folder, e.g. "codecs" becomes
    // userDataDir()/codecs, then cleaned.
    if (QDir::isAbsolutePath(named))
        return QDir::cleanPath(named);
    return QDir::cleanPath(Paths::userDataDir() + QLatin1Char('/') + named);
}

QString CodecPack::archiveAddress(const Services &services)
{
    return services.value(QStringLiteral("codecs"), QStringLiteral("archive")).trimmed();
}

int CodecPack::countEntries(const QString &path)
{
    int count = 0;
    const QFileInfoList entries
        = QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        ++count;
        // Symlinked folders count one and are not entered, so a link loop cannot recurse. Example:
        // two files plus a folder holding three files gives 2 + 1 + 3 = 6.
        if (entry.isDir() && !entry.isSymLink())
            count += countEntries(entry.filePath());
    }
    return count;
}

bool CodecPack::isComplete(const Services &services)
{
    const QString path = folder(services);
    // A configured folder that does not exist counts 0 and so is incomplete.
    return path.isEmpty() || countEntries(path) > 19;
}

bool CodecPack::isComplete()
{
    return isComplete(Services::load());
}

QString CodecPack::incompleteMessage()
{
    return QStringLiteral(
        "检测到当前 Aplayer 解码库的插件不全，请点击<确定>按钮，并在弹出的界面中直接点击<下载完整版解码库>");
}

bool CodecPack::launchInstaller()
{
    return QProcess::startDetached(QCoreApplication::applicationDirPath() + QStringLiteral("/codecfetch"), {});
}

bool CodecPack::checkBeforeTv(const Services &services)
{
    if (isComplete(services))
        return true;
    Prompter::current().show(
        {incompleteMessage(), QStringLiteral("Kestrune"), Prompter::Icon::Information, Prompter::Buttons::Ok, true});
    if (!launchInstaller())
        Prompter::current().error(QStringLiteral("无法启动解码库安装程序：") + QCoreApplication::applicationDirPath()
                                  + QStringLiteral("/codecfetch"));
    // False even when the installer started.
    return false;
}

} // namespace kes
