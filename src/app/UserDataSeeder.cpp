#include "app/UserDataSeeder.h"

#include "platform/Clock.h"
#include "platform/Paths.h"
#include "playback/Recorder.h"

#include <QDir>

#include <QFile>
#include <QFileInfo>

namespace kes {

namespace {

void copySeedIfMissing(const QString &fileName)
{
    const QString target = Paths::userFile(fileName);
    if (QFileInfo::exists(target))
        return;
    QFile::copy(Paths::seedFile(fileName), target);
    QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                 | QFileDevice::ReadOther);
}

} // namespace

void UserDataSeeder::seedMissing()
{
    Paths::ensureUserFolders();
    // The default recording folder, which the record command expects to exist.
    QDir().mkpath(Recorder::defaultFolder());
    copySeedIfMissing(QStringLiteral("rd.cds"));
    copySeedIfMissing(QStringLiteral("rd.dat"));
}

QString UserDataSeeder::replaceWithSeed(const QString &fileName)
{
    const QString target = Paths::userFile(fileName);
    QString aside = target + QStringLiteral(".broken-")
                    + Clock::current().now().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = aside.section(QLatin1Char('~'), 0, 0) + QLatin1Char('~') + QString::number(n);
    if (QFileInfo::exists(target) && !QFile::rename(target, aside))
        return {};
    copySeedIfMissing(fileName);
    return QFileInfo::exists(aside) ? aside : QString();
}

} // namespace kes
