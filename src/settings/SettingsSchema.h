#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace kes {

// Every setting the settings store holds. Names follow the keys of option.dat
// (and kindle.dat for the Kindle* ones); QrOpenFolder ("完成后开启目录" of the
// QR code options) is a live value that no file keeps. The playback speed, the
// other unsaved value of the settings window, lives with the sound controls.
enum class SettingKey {
    StartHidden,
    StartupCategory,
    RunStartAction,
    StartAction,
    TvWindowSize,
    TvWindowWidth,
    TvWindowHeight,
    CheckForUpdates,
    CatalogueVersion,
    GreetingSound,
    ClearPresetsOnExit,
    PlanRunnerEnabled,
    GuessYouLike,
    CollapseFavourites,
    CollapseThreshold,
    KillDownloadManagers,
    PlanSetsSystemVolume,
    BlindBoxGenre,
    PlanVolumeLevel,
    BufferChoice,
    OutputDevice,
    AutoOutputDevice,
    RecordingFolder,
    OpenFolderAfterRecording,
    OpenCloudDriveAfterRecording,
    CloudDrive,
    BackgroundRecording,
    FavouritesBackupFile,
    FavouritesBackupTime,
    CustomStationsBackupFile,
    CustomStationsBackupTime,
    SpectrumOff,
    HideSongTitle,
    HideWorldClock,
    TvModeEnabled,
    LoopLocalFiles,
    TvFontColour,
    SpectrumColour,
    DefaultSpectrumColour,
    Province,
    QrFolder,
    QrAutoClose,
    QrAutoSave,
    QrOpenCloudDrive,
    EbookFolderLabel,
    ProxyEnabled,
    ProxyAddress,
    ProxyProgram,
    ProgrammePreview,
    ProgrammePreviewTiming,
    ProgrammePreviewInterval,
    VolumeDownHotkey,
    VolumeUpHotkey,
    PlayStopHotkey,
    PreviousHotkey,
    NextHotkey,
    MuteHotkey,
    RecordHotkey,
    SlowerHotkey,
    NormalSpeedHotkey,
    FasterHotkey,
    KeptTvjh,
    UserName,
    UserMailbox,
    KindleDrive,
    KindleSys,
    KindleDirect,
    KindleLocal,
    KindleOpen,
    QrOpenFolder,
    Count
};

enum class SettingsFile {
    Option,
    Kindle,
    None
};
enum class SettingType {
    Bool,
    Int,
    String
};

// What values an integer setting takes and what happens to one outside them,
// as the control that holds it behaves.
enum class SettingDomain {
    Free,    // any value (colours, strings, booleans)
    List,    // a list's item index: outside 0..count-1 becomes -1 (no choice)
    Choice,  // a choice group's index: below -1 becomes -1, above the last item the last item
    Devices, // the output-device list: a List whose items are the devices known at run time
    Hotkey,  // a 16-bit shortcut code: anything outside 0..0xFFFF becomes 0 (none)
};

// One row of the settings table. A setting has one row per line it occupies in
// a file (option.dat writes `open` also as `toolbar3` and `proxyadd` also as
// `proxysite`; those extra rows are written, never read) and live values one
// row with file None.
struct SettingEntry {
    SettingKey key;
    SettingsFile file;
    QString fileKey;
    SettingType type;
    QVariant designDefault; // the value before the first load (see SettingsSchema::designDefault)
    SettingDomain domain;
    int count;   // List/Choice: number of items
    int loadPos; // 1-based position in the file's load order; 0 = not read
    int savePos; // 1-based position in the file's save order; 0 = not written
    bool fires;  // loading runs the change handling even when the value is unchanged
};

class SettingsSchema {
public:
    static const QList<SettingEntry> &entries();
    // The row that defines a setting (its first one).
    static const SettingEntry &entry(SettingKey key);
    static SettingType type(SettingKey key);
    // The design value; the recording and QR folders are computed from the user
    // data folder at the time of the call.
    static QVariant designDefault(SettingKey key);
    // The rows of a file, in load or save order.
    static QList<SettingEntry> loadOrder(SettingsFile file);
    static QList<SettingEntry> saveOrder(SettingsFile file);
    static QString fileName(SettingsFile file); // "option.dat", "kindle.dat"
    static QString section() { return QStringLiteral("info"); }
    static constexpr int keyCount = int(SettingKey::Count);
};

} // namespace kes
