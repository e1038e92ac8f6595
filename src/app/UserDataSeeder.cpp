#include "app/UserDataSeeder.h"

#include "platform/Clock.h"
#include "platform/Paths.h"
#include "playback/Recorder.h"
#include "settings/IniFile.h"
#include "settings/SettingsSchema.h"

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

// A first start shows the main window, as the installation of the Windows
// program left it: "showtext" 0 in option.dat and the show.txt marker. Without
// the setting, the first show's settings load would apply the design value
// (start in the tray) and delete the marker again. Like the seed copies, a
// failure here is not reported: the program then starts in the tray.
void startWithTheWindowShown()
{
    IniFile options(Paths::userFile(SettingsSchema::fileName(SettingsFile::Option)));
    options.writeInt(SettingsSchema::section(), QStringLiteral("showtext"), 0);
    options.save();
    QFile marker(Paths::userFile(QStringLiteral("show.txt")));
    if (marker.open(QIODevice::WriteOnly))
        marker.close();
}

} // namespace

void UserDataSeeder::seedMissing()
{
    // No settings file yet: nothing of this program's has been here before.
    const bool firstStart = !QFileInfo::exists(Paths::userFile(SettingsSchema::fileName(SettingsFile::Option)));
    Paths::ensureUserFolders();
    if (firstStart)
        startWithTheWindowShown();
    // The default recording folder, which the record command expects to exist.
    QDir().mkpath(Recorder::defaultFolder());
    copySeedIfMissing(QStringLiteral("rd.cds"));
    copySeedIfMissing(QStringLiteral("rd.dat"));
}

QString UserDataSeeder::replaceWithSeed(const QString &fileName)
{
    const QString target = Paths::userFile(fileName);
    QString aside
        = target + QStringLiteral(".broken-") + Clock::current().now().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = aside.section(QLatin1Char('~'), 0, 0) + QLatin1Char('~') + QString::number(n);
    if (QFileInfo::exists(target) && !QFile::rename(target, aside))
        return {};
    copySeedIfMissing(fileName);
    return QFileInfo::exists(aside) ? aside : QString();
}

} // namespace kes
