/*
 * Builds the one table of settings rows and answers every schema lookup from it. The table is
 * built once on first use and kept in a function-local static. entry() indexes the table by key,
 * taking the first row for a key that appears twice. loadOrder() and saveOrder() filter the rows
 * by file and sort them by position, giving Settings the sequence in which to read and write keys.
 * designDefault() supplies each key's starting value, computing the two folders from the program's
 * own folder.
 */
#include "settings/SettingsSchema.h"

#include "platform/Paths.h"

#include <algorithm>

namespace kes {

namespace {

using K = SettingKey;
using F = SettingsFile;
using T = SettingType;
using D = SettingDomain;

// Two keys have two rows. OpenFolderAfterRecording is read from open and also saved as toolbar3,
// and ProxyAddress is read from proxyadd and also saved as proxysite; the second rows have load
// position 0, so they are only written. The items column is the count that List and Choice
// normalisation checks against: netpan's 14 accepts indexes 0..13, the empty item included.
// QrOpenFolder belongs to no file and has positions 0, so it lives only in memory. Kindle rows
// number their positions within kindle.dat.
QList<SettingEntry> buildEntries()
{
    // key, file, file key, type, design value, domain, items,
    // load position, save position, fires at load
    return {
        {K::StartHidden, F::Option, QStringLiteral("showtext"), T::Int, 1, D::Choice, 2, 1, 26, true},
        {K::StartupCategory, F::Option, QStringLiteral("select"), T::Int, 1, D::List, 55, 9, 25, false},
        {K::RunStartAction, F::Option, QStringLiteral("openplay"), T::Bool, false, D::Free, 0, 38, 41, true},
        {K::StartAction, F::Option, QStringLiteral("start"), T::Int, 1, D::Choice, 4, 39, 27, false},
        {K::TvWindowSize, F::Option, QStringLiteral("tvmode"), T::Int, 0, D::Choice, 3, 2, 19, true},
        {K::TvWindowWidth, F::Option, QStringLiteral("x"), T::String, QStringLiteral("650"), D::Free, 0, 34, 49, false},
        {K::TvWindowHeight, F::Option, QStringLiteral("y"), T::String, QStringLiteral("450"), D::Free, 0, 35, 50,
         false},
        {K::CheckForUpdates, F::Option, QStringLiteral("update"), T::Bool, true, D::Free, 0, 57, 53, false},
        {K::CatalogueVersion, F::Option, QStringLiteral("db"), T::String, QStringLiteral("202400210"), D::Free, 0, 25,
         56, false},
        {K::GreetingSound, F::Option, QStringLiteral("cici"), T::Bool, true, D::Free, 0, 24, 60, false},
        {K::ClearPresetsOnExit, F::Option, QStringLiteral("emptydj"), T::Bool, false, D::Free, 0, 19, 14, false},
        {K::PlanRunnerEnabled, F::Option, QStringLiteral("cpu"), T::Bool, true, D::Free, 0, 11, 16, false},
        {K::GuessYouLike, F::Option, QStringLiteral("guess"), T::Bool, true, D::Free, 0, 51, 59, false},
        {K::CollapseFavourites, F::Option, QStringLiteral("sh"), T::Bool, false, D::Free, 0, 33, 7, true},
        {K::CollapseThreshold, F::Option, QStringLiteral("scjd"), T::String, QStringLiteral("4"), D::Free, 0, 37, 44,
         false},
        {K::KillDownloadManagers, F::Option, QStringLiteral("close"), T::Bool, false, D::Free, 0, 58, 54, false},
        {K::PlanSetsSystemVolume, F::Option, QStringLiteral("nomute"), T::Bool, true, D::Free, 0, 60, 15, false},
        {K::BlindBoxGenre, F::Option, QStringLiteral("rand"), T::Int, 3, D::List, 14, 6, 18, true},
        {K::PlanVolumeLevel, F::Option, QStringLiteral("timevolum"), T::Int, 0, D::List, 3, 62, 52, false},
        {K::BufferChoice, F::Option, QStringLiteral("buffer"), T::Int, 0, D::List, 7, 7, 23, true},
        {K::OutputDevice, F::Option, QStringLiteral("dev"), T::Int, -1, D::Devices, 0, 3, 24, false},
        {K::AutoOutputDevice, F::Option, QStringLiteral("auto"), T::Bool, true, D::Free, 0, 16, 6, false},
        {K::RecordingFolder, F::Option, QStringLiteral("record"), T::String, QString(), D::Free, 0, 28, 57, false},
        {K::OpenFolderAfterRecording, F::Option, QStringLiteral("open"), T::Bool, false, D::Free, 0, 59, 1, false},
        {K::OpenFolderAfterRecording, F::Option, QStringLiteral("toolbar3"), T::Bool, false, D::Free, 0, 0, 2, false},
        {K::OpenCloudDriveAfterRecording, F::Option, QStringLiteral("selnetpan"), T::Bool, false, D::Free, 0, 32, 61,
         true},
        {K::CloudDrive, F::Option, QStringLiteral("netpan"), T::Int, 0, D::List, 14, 10, 62, true},
        {K::BackgroundRecording, F::Option, QStringLiteral("back"), T::Bool, false, D::Free, 0, 20, 8, false},
        {K::FavouritesBackupFile, F::Option, QStringLiteral("favourite"), T::String, QString(), D::Free, 0, 52, 47,
         false},
        {K::FavouritesBackupTime, F::Option, QStringLiteral("favouritetime"), T::String, QStringLiteral("暂无备份信息"),
         D::Free, 0, 53, 63, false},
        {K::CustomStationsBackupFile, F::Option, QStringLiteral("ufav"), T::String, QString(), D::Free, 0, 54, 46,
         false},
        {K::CustomStationsBackupTime, F::Option, QStringLiteral("ufavtime"), T::String, QStringLiteral("暂无备份信息"),
         D::Free, 0, 55, 64, false},
        {K::SpectrumOff, F::Option, QStringLiteral("fft"), T::Bool, false, D::Free, 0, 21, 4, false},
        {K::HideSongTitle, F::Option, QStringLiteral("lyric"), T::Bool, false, D::Free, 0, 13, 9, false},
        {K::HideWorldClock, F::Option, QStringLiteral("time"), T::Bool, false, D::Free, 0, 15, 3, false},
        {K::TvModeEnabled, F::Option, QStringLiteral("tvsee"), T::Bool, false, D::Free, 0, 18, 17, true},
        {K::LoopLocalFiles, F::Option, QStringLiteral("route"), T::Bool, false, D::Free, 0, 14, 5, false},
        {K::TvFontColour, F::Option, QStringLiteral("color"), T::Int, 0, D::Free, 0, 4, 20, false},
        {K::SpectrumColour, F::Option, QStringLiteral("fftcolor"), T::Int, 0, D::Free, 0, 5, 21, false},
        {K::DefaultSpectrumColour, F::Option, QStringLiteral("defcolor"), T::Bool, false, D::Free, 0, 12, 11, false},
        {K::Province, F::Option, QStringLiteral("ipc"), T::String, QString(), D::Free, 0, 36, 45, false},
        {K::QrFolder, F::Option, QStringLiteral("qrt"), T::String, QString(), D::Free, 0, 26, 13, false},
        {K::QrAutoClose, F::Option, QStringLiteral("ewm"), T::Bool, false, D::Free, 0, 17, 42, false},
        {K::QrAutoSave, F::Option, QStringLiteral("save"), T::Bool, false, D::Free, 0, 22, 10, false},
        {K::QrOpenCloudDrive, F::Option, QStringLiteral("baidu"), T::Bool, false, D::Free, 0, 23, 12, false},
        {K::EbookFolderLabel, F::Option, QStringLiteral("dr"), T::String, QStringLiteral("设置 Kindle 电子书保存路径"),
         D::Free, 0, 27, 48, false},
        {K::ProxyEnabled, F::Option, QStringLiteral("openproxy"), T::Bool, false, D::Free, 0, 30, 39, true},
        {K::ProxyAddress, F::Option, QStringLiteral("proxyadd"), T::String, QString(), D::Free, 0, 56, 43, false},
        {K::ProxyAddress, F::Option, QStringLiteral("proxysite"), T::String, QString(), D::Free, 0, 0, 58, false},
        {K::ProxyProgram, F::Option, QStringLiteral("outwall"), T::String, QString(), D::Free, 0, 29, 51, false},
        {K::ProgrammePreview, F::Option, QStringLiteral("opentvshow"), T::Bool, false, D::Free, 0, 31, 40, false},
        {K::ProgrammePreviewTiming, F::Option, QStringLiteral("tvshow"), T::Int, 0, D::Choice, 2, 40, 28, false},
        {K::ProgrammePreviewInterval, F::Option, QStringLiteral("tv"), T::Int, -1, D::List, 5, 8, 22, false},
        {K::VolumeDownHotkey, F::Option, QStringLiteral("hotkey"), T::Int, 0, D::Hotkey, 0, 41, 29, false},
        {K::VolumeUpHotkey, F::Option, QStringLiteral("hotkey1"), T::Int, 0, D::Hotkey, 0, 42, 30, false},
        {K::PlayStopHotkey, F::Option, QStringLiteral("hotkey2"), T::Int, 0, D::Hotkey, 0, 43, 31, false},
        {K::PreviousHotkey, F::Option, QStringLiteral("hotkey5"), T::Int, 0, D::Hotkey, 0, 44, 32, false},
        {K::NextHotkey, F::Option, QStringLiteral("hotkey6"), T::Int, 0, D::Hotkey, 0, 45, 33, false},
        {K::MuteHotkey, F::Option, QStringLiteral("hotkey7"), T::Int, 0, D::Hotkey, 0, 46, 34, false},
        {K::RecordHotkey, F::Option, QStringLiteral("hotkey8"), T::Int, 0, D::Hotkey, 0, 47, 35, false},
        {K::SlowerHotkey, F::Option, QStringLiteral("hotkey12"), T::Int, 0, D::Hotkey, 0, 48, 36, false},
        {K::NormalSpeedHotkey, F::Option, QStringLiteral("hotkey13"), T::Int, 0, D::Hotkey, 0, 49, 37, false},
        {K::FasterHotkey, F::Option, QStringLiteral("hotkey14"), T::Int, 0, D::Hotkey, 0, 50, 38, false},
        {K::KeptTvjh, F::Option, QStringLiteral("tvjh"), T::String, QString(), D::Free, 0, 61, 55, false},
        // The user profile: the cloud dialog's greeting and the cloud folder's name.
        {K::UserName, F::Option, QStringLiteral("username"), T::String, QString(), D::Free, 0, 63, 65, false},
        {K::UserMailbox, F::Option, QStringLiteral("usermail"), T::String, QString(), D::Free, 0, 64, 66, false},
        {K::KindleDrive, F::Kindle, QStringLiteral("drive"), T::String, QStringLiteral("F:\\"), D::Free, 0, 1, 1,
         false},
        {K::KindleSys, F::Kindle, QStringLiteral("kindlesys"), T::Int, 2, D::Choice, 3, 2, 2, true},
        {K::KindleDirect, F::Kindle, QStringLiteral("direct"), T::String, QString(), D::Free, 0, 3, 3, false},
        {K::KindleLocal, F::Kindle, QStringLiteral("local"), T::String, QString(), D::Free, 0, 4, 4, false},
        {K::KindleOpen, F::Kindle, QStringLiteral("open"), T::Bool, false, D::Free, 0, 5, 5, false},
        {K::QrOpenFolder, F::None, QStringLiteral(""), T::Bool, false, D::Free, 0, 0, 0, false},
    };
}

} // namespace

const QList<SettingEntry> &SettingsSchema::entries()
{
    // The static is built on the first call, and the returned reference stays valid for the
    // program's life, which the pointers kept by entry() rely on.
    static const QList<SettingEntry> table = buildEntries();
    return table;
}

const SettingEntry &SettingsSchema::entry(SettingKey key)
{
    // Slots are filled in table order, and a filled slot is never replaced. For a key with two
    // rows, the first row (open rather than toolbar3) supplies type, default, domain and count.
    static const QList<const SettingEntry *> byKey = [] {
        QList<const SettingEntry *> index(keyCount, nullptr);
        for (const SettingEntry &row : entries()) {
            if (!index[int(row.key)])
                index[int(row.key)] = &row;
        }
        return index;
    }();
    // The slot is dereferenced directly, so every SettingKey below keyCount needs a row in the
    // table.
    return *byKey.at(int(key));
}

SettingType SettingsSchema::type(SettingKey key)
{
    return entry(key).type;
}

QVariant SettingsSchema::designDefault(SettingKey key)
{
    // These two folders depend on where the Kes folder is at run time, so the table's empty values
    // for them are bypassed.
    if (key == SettingKey::RecordingFolder)
        return Paths::kesFile(QStringLiteral("Records"));
    if (key == SettingKey::QrFolder)
        return Paths::kesFile(QStringLiteral("QRcode"));
    // Every other key takes the table's design value, e.g. the string "650" for x and 1 for
    // showtext.
    return entry(key).designDefault;
}

QList<SettingEntry> SettingsSchema::loadOrder(SettingsFile file)
{
    // The rows are copies, so sorting them never reorders the shared table.
    QList<SettingEntry> rows;
    for (const SettingEntry &row : entries()) {
        // Position 0 means the row is never read. This keeps toolbar3, proxysite and the file-less
        // QrOpenFolder out of loading.
        if (row.file == file && row.loadPos > 0)
            rows.append(row);
    }
    // Sorting by position gives the fixed read order: option.dat starts with showtext (1), tvmode
    // (2) and dev (3). Later rows and their follow-ups therefore see the earlier ones already
    // applied.
    std::sort(rows.begin(), rows.end(),
              [](const SettingEntry &a, const SettingEntry &b) { return a.loadPos < b.loadPos; });
    return rows;
}

QList<SettingEntry> SettingsSchema::saveOrder(SettingsFile file)
{
    QList<SettingEntry> rows;
    for (const SettingEntry &row : entries()) {
        // The same filter on save positions keeps toolbar3 and proxysite in the written file,
        // though they are never read.
        if (row.file == file && row.savePos > 0)
            rows.append(row);
    }
    // The save order differs from the load order: open is written first, and showtext comes 26th.
    std::sort(rows.begin(), rows.end(),
              [](const SettingEntry &a, const SettingEntry &b) { return a.savePos < b.savePos; });
    return rows;
}

QString SettingsSchema::fileName(SettingsFile file)
{
    switch (file) {
    case SettingsFile::Option: return QStringLiteral("option.dat");
    case SettingsFile::Kindle: return QStringLiteral("kindle.dat");
    // None, the file of QrOpenFolder, has no file name, so an empty string comes back.
    case SettingsFile::None: break;
    }
    return QString();
}

} // namespace kes
