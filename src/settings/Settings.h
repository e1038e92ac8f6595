#pragma once

#include "settings/SettingsSchema.h"

#include <QObject>
#include <QSize>
#include <QStringList>
#include <QVariant>

#include <array>
#include <optional>
#include <utility>

namespace kes {

class IniFile;
class Services;

// The live settings of the program: one object, created at start before anything
// reads it, holding every key of option.dat and kindle.dat (SettingsSchema has
// the table: file key, type, design value, load and save positions) plus a few
// derived values. Every part reads a setting here at the moment it needs it; a
// change takes effect at once, whether or not it is ever saved.
//
// Change handling: setValue() is the one setter, used by the settings dialog for
// user changes and by load() for every value read. It normalises the value as
// the control holding it would (a list index out of range becomes -1, a choice
// group index is clamped, ...), updates the derived values (buffer(), cloudDriveAddress(),
// the show.txt marker), emits changed(key), then makes the store's follow-up
// changes (selnetpan sets open, kindlesys sets the Kindle folder) — all of it
// only when the value differs.
// load() and loadKindle() additionally run the change handling of the keys
// marked "fires" (showtext, tvmode, rand, buffer, netpan, tvsee, openproxy,
// selnetpan, sh, openplay; kindlesys) even when the value read equals the
// current one, as the Windows program ran those handlers on every load: loading
// with showtext 0 re-creates a deleted show.txt. Keys without "fires" emit
// changed() on load only when their value actually changes, so bound controls
// follow. A handler that must tell a load from a user change asks isLoading().
//
// Typical use:
//   Settings settings;                       // at start, before anything reads it
//   settings.setOutputDevices(engineDevices);
//   settings.onChange(SettingKey::TvModeEnabled, window, [&] {
//   showTvModeButton(settings.boolValue(SettingKey::TvModeEnabled)); }); settings.load();                         //
//   each time the main window is shown engine.setBufferLength(settings.buffer()); if (!settings.save()) { /* stop: OK
//   does not close */ }
//
// Lives on the user-interface thread; a worker thread is handed the values it
// needs when it starts.
class Settings : public QObject {
    Q_OBJECT
public:
    // Takes the cloud-drive addresses from services.ini (section "clouddrive",
    // keys "0".."12"); see setCloudDriveAddresses().
    explicit Settings(QObject *parent = nullptr);

    QVariant value(SettingKey key) const { return m_values.at(std::size_t(key)); }
    bool boolValue(SettingKey key) const;
    int intValue(SettingKey key) const;
    QString stringValue(SettingKey key) const;
    void setValue(SettingKey key, const QVariant &value);

    // Reacts to changes of one setting only.
    template <typename Functor>
    QMetaObject::Connection onChange(SettingKey key, const QObject *context, Functor &&handler)
    {
        return connect(this, &Settings::changed, context,
                       [key, handler = std::forward<Functor>(handler)](SettingKey changedKey) mutable {
                           if (changedKey == key)
                               handler();
                       });
    }

    // ---- Files ------------------------------------------------------------
    // Reads option.dat in the fixed order. A missing file or key keeps
    // the current value (a missing hotkey key reads 0); a key that is not a
    // number, read as a number, keeps it too. Never fails.
    void load();
    // Writes option.dat in the fixed order, keeping foreign lines.
    // The file is replaced atomically: on failure (read-only file, full disk) it
    // is left as it was and false is returned; errorString() says why.
    bool save();
    // The same for kindle.dat (the e-reader settings).
    void loadKindle();
    bool saveKindle();
    QString errorString() const { return m_error; }
    bool isLoading() const { return m_loading > 0; }
    static QString filePath(SettingsFile file);

    // ---- Derived values -----------------------------------------------------
    // `buffer`: stream buffer length in milliseconds for the buffer choice
    // (index 0 → 500, 1..6 → 5000..30000); unchanged by "no choice".
    int buffer() const { return m_buffer; }
    // `netpan`: the web address of the chosen cloud drive; unchanged by the
    // empty last item or no choice.
    QString cloudDriveAddress() const { return m_cloudDriveAddress; }
    // The TV stations' font colour and the spectrum colour as the
    // Windows colour value (0x00BBGGRR; negative values are system colours).
    // They take `color` / `fftcolor` at load only: a colour picked in the
    // dialog reaches the grid and the spectrum with the next load.
    int tvFontColour() const { return m_tvFontColour; }
    int spectrumColour() const { return m_spectrumColour; }
    // The recording folder as it was when the settings were created; Cancel
    // in the dialog puts it back when the folder typed is empty or missing.
    QString recordingFolderAtStart() const { return m_recordingFolderAtStart; }

    void setCloudDriveAddresses(const QStringList &addresses);
    static QStringList cloudDriveAddressesFrom(const Services &services);

    // ---- Output devices -----------------------------------------------------
    QStringList outputDevices() const { return m_devices; }
    // Fills the device list at creation: `dev` keeps its index if the list has
    // it, else becomes -1. Until a list is given, `dev` is kept as read.
    void setOutputDevices(const QStringList &devices);
    // "扫描新添加设备": refills the list and leaves no device chosen.
    void rescanOutputDevices(const QStringList &devices);

    // ---- Settings window rules ---------------------------------------------
    // Writes Kes/device.ini, one device name per line, unless it already exists.
    // Returns false only when writing was needed and failed.
    bool writeDeviceListOnce(const QStringList &devices);
    // Everything the store does when the settings window closes, by any means:
    // the device list file (once), and an empty group-count threshold becomes "5".
    void settingsWindowClosed();
    // Cancel: puts `v` back when the recording folder is empty or not a folder.
    // Returns whether it did.
    bool restoreRecordFolderIfMissing();
    // OK and Apply refuse while neither the recording folder nor the QR folder
    // is an existing folder.
    bool anyTargetFolderExists() const;

    // ---- Values read through their lists ------------------------------------
    // The start-node text for `select` ("" for no choice).
    QString startNodeText() const;
    // The list item of `rand` ("" for no choice).
    QString genreText() const;
    // The custom TV window client size from `x` and `y`, each converted strictly
    // (IniFile::parseInt); nothing when either is not a positive number, and the
    // window is then left as it is.
    std::optional<QSize> customTvWindowSize() const;
    // Where a Kindle sync copies to: the drive followed by the reader's folder
    // for the two reader systems, else the custom folder.
    QString kindleSyncTarget() const;

Q_SIGNALS:
    void changed(kes::SettingKey key);

private:
    void apply(SettingKey key, const QVariant &value, bool fire);
    QVariant normalised(SettingKey key, const QVariant &value) const;
    int normalisedInt(const SettingEntry &entry, int value) const;
    void updateDerived(SettingKey key);
    void followUp(SettingKey key);
    void afterLoading(SettingKey key);
    void loadFile(SettingsFile file);
    bool saveFile(SettingsFile file);
    QVariant readEntry(const IniFile &ini, const SettingEntry &entry) const;
    void updateShowMarker();
    void updateNetpan();

    std::array<QVariant, SettingsSchema::keyCount> m_values;
    QStringList m_cloudDrives;
    QStringList m_devices;
    bool m_devicesKnown = false;
    int m_buffer = 500;
    QString m_cloudDriveAddress;
    int m_tvFontColour = 0;
    int m_spectrumColour = 0;
    QString m_recordingFolderAtStart;
    int m_loading = 0;
    QString m_error;
};

} // namespace kes
