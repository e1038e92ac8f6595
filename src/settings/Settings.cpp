/*
 * Holds every setting value in one array indexed by key and routes each write through apply(),
 * which normalises the value against the key's schema row and stores it. When the value differs,
 * or the load marks the row as firing, apply() then updates derived state, emits changed() and
 * runs follow-up writes. loadFile() and saveFile() walk the schema's load and save orders against
 * an IniFile, and m_loading counts loads in progress so handlers can tell a load from a user
 * change. The buffer length, cloud-drive address and colours live in separate fields that only
 * these paths refresh. The remaining methods hold the settings window's rules and turn list
 * indexes back into texts.
 */
#include "settings/Settings.h"

#include "net/Services.h"
#include "platform/Paths.h"
#include "settings/IniFile.h"
#include "settings/SettingLists.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace kes {

// Design values go straight into the array, so they skip normalisation and emit nothing. The
// derived fields are then seeded from them: buffer choice 0 gives 500 ms. The cloud-drive
// addresses are read before any load, so updateNetpan() can resolve the default netpan index 0 to
// the first address.
Settings::Settings(QObject *parent)
    : QObject(parent)
{
    for (int i = 0; i < SettingsSchema::keyCount; ++i)
        m_values[i] = SettingsSchema::designDefault(SettingKey(i));
    m_buffer = SettingLists::bufferMilliseconds(intValue(SettingKey::BufferChoice));
    m_tvFontColour = intValue(SettingKey::TvFontColour);
    m_spectrumColour = intValue(SettingKey::SpectrumColour);
    m_recordingFolderAtStart = stringValue(SettingKey::RecordingFolder);
    setCloudDriveAddresses(cloudDriveAddressesFrom(Services::load()));
}

bool Settings::boolValue(SettingKey key) const
{
    // The typed getters check the schema type only where Q_ASSERT is active; otherwise a
    // mismatched key gets QVariant's plain conversion.
    Q_ASSERT(SettingsSchema::type(key) == SettingType::Bool);
    return value(key).toBool();
}

int Settings::intValue(SettingKey key) const
{
    Q_ASSERT(SettingsSchema::type(key) == SettingType::Int);
    return value(key).toInt();
}

QString Settings::stringValue(SettingKey key) const
{
    Q_ASSERT(SettingsSchema::type(key) == SettingType::String);
    return value(key).toString();
}

void Settings::setValue(SettingKey key, const QVariant &value)
{
    apply(key, value, false);
}

void Settings::apply(SettingKey key, const QVariant &value, bool fire)
{
    const QVariant next = normalised(key, value);
    QVariant &slot = m_values[std::size_t(key)];
    // The comparison is made after normalising. Writing 9 to a seven-item list stores -1; a second
    // such write finds -1 already there and counts as no change.
    const bool differs = slot != next;
    slot = next;
    // fire is true only from loadFile() for rows marked fires, so an unchanged value read at load
    // still runs updateDerived(), changed() and followUp().
    if (!differs && !fire)
        return;
    // Derived values are updated before listeners hear changed(), so a handler reading buffer() or
    // cloudDriveAddress() sees the new value. Follow-up writes come after the listeners and nest
    // their own apply() with fire off.
    updateDerived(key);
    Q_EMIT changed(key);
    followUp(key);
}

QVariant Settings::normalised(SettingKey key, const QVariant &value) const
{
    const SettingEntry &entry = SettingsSchema::entry(key);
    switch (entry.type) {
    case SettingType::Bool: return value.toBool();
    case SettingType::Int: return normalisedInt(entry, value.toInt());
    case SettingType::String: break;
    }
    return value.toString();
}

// On a seven-item List, 9 or -2 becomes -1. On a two-item Choice, 5 is clamped to 1 and -3 to -1.
// For Devices before a list is known, 3 is kept and -5 is raised to -1; with a known two-device
// list, 3 becomes -1. A Hotkey outside 0..0xFFFF becomes 0.
int Settings::normalisedInt(const SettingEntry &entry, int value) const
{
    switch (entry.domain) {
    case SettingDomain::Free: return value;
    case SettingDomain::List: return value >= 0 && value < entry.count ? value : -1;
    case SettingDomain::Choice: return std::clamp(value, -1, entry.count - 1);
    case SettingDomain::Devices:
        if (m_devicesKnown)
            return value >= 0 && value < m_devices.size() ? value : -1;
        return std::max(value, -1);
    case SettingDomain::Hotkey: return value >= 0 && value <= 0xFFFF ? value : 0;
    }
    return value;
}

// What the store itself does when a setting changes (or fires at load), before
// listeners hear of it; the rest of each change handling belongs to them.
void Settings::updateDerived(SettingKey key)
{
    switch (key) {
    case SettingKey::StartHidden: updateShowMarker(); break;
    case SettingKey::BufferChoice:
        // A choice with no milliseconds (-1 gives -1) keeps the previous buffer length.
        if (const int ms = SettingLists::bufferMilliseconds(intValue(key)); ms > 0)
            m_buffer = ms;
        break;
    case SettingKey::CloudDrive: updateNetpan(); break;
    default: break;
    }
}

// Other settings that a change sets in turn, after its own listeners ran.
void Settings::followUp(SettingKey key)
{
    switch (key) {
    case SettingKey::OpenCloudDriveAfterRecording:
        // Turning the cloud drive on or off does the same to opening the folder.
        setValue(SettingKey::OpenFolderAfterRecording, boolValue(key));
        break;
    case SettingKey::KindleSys:
        // A negative kindlesys leaves the folder alone. In loadKindle(), kindlesys (position 2) is
        // read before direct (position 3), so a direct key stored in the file replaces the folder
        // set here.
        if (const int system = intValue(key); system >= 0)
            setValue(SettingKey::KindleDirect, SettingLists::kindleTargetFolder(system));
        break;
    default: break;
    }
}

void Settings::updateShowMarker()
{
    // Failures here are silent by design: the marker is only read at the next start.
    const QString marker = Paths::userFile(QStringLiteral("show.txt"));
    // 0 leaves an empty show.txt behind, since opening with Truncate creates or empties it; 1
    // deletes it; -1 (no choice) touches nothing.
    switch (intValue(SettingKey::StartHidden)) {
    case 0: {
        QFile file(marker);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.close();
        break;
    }
    case 1: QFile::remove(marker); break;
    default: break;
    }
}

void Settings::updateNetpan()
{
    const int index = intValue(SettingKey::CloudDrive);
    // Index 13 (the empty last item), an index past the loaded addresses, and -1 all keep the
    // previous address; the address is never cleared here.
    if (index >= 0 && index < m_cloudDrives.size() && !SettingLists::cloudDrives().value(index).isEmpty())
        m_cloudDriveAddress = m_cloudDrives.at(index);
}

void Settings::setCloudDriveAddresses(const QStringList &addresses)
{
    m_cloudDrives = addresses;
    updateNetpan();
}

QStringList Settings::cloudDriveAddressesFrom(const Services &services)
{
    QStringList addresses;
    // With the 14-item list this reads 13 addresses from keys "0" to "12", so address i lines up
    // with list item i.
    const qsizetype drives = SettingLists::cloudDrives().size() - 1; // the last item is empty
    for (qsizetype i = 0; i < drives; ++i)
        addresses.append(services.value(QStringLiteral("clouddrive"), QString::number(i)));
    return addresses;
}

// ---- Files ------------------------------------------------------------------

QString Settings::filePath(SettingsFile file)
{
    return Paths::userFile(SettingsSchema::fileName(file));
}

void Settings::load()
{
    loadFile(SettingsFile::Option);
}

bool Settings::save()
{
    return saveFile(SettingsFile::Option);
}

void Settings::loadKindle()
{
    loadFile(SettingsFile::Kindle);
}

bool Settings::saveKindle()
{
    return saveFile(SettingsFile::Kindle);
}

void Settings::loadFile(SettingsFile file)
{
    const IniFile ini(filePath(file));
    // A counter keeps isLoading() true until the outermost load ends, even if a handler starts
    // another load.
    ++m_loading;
    // Rows follow their load positions, not table order, so a later row can overwrite an earlier
    // follow-up. selnetpan (32) sets open; open itself is read at 59 and, when present in the
    // file, replaces that value.
    for (const SettingEntry &entry : SettingsSchema::loadOrder(file)) {
        apply(entry.key, readEntry(ini, entry), entry.fires);
        // afterLoading() runs for every row read, whether or not the value changed, so the colour
        // fields and the e-book label are refreshed on each load.
        afterLoading(entry.key);
    }
    --m_loading;
}

QVariant Settings::readEntry(const IniFile &ini, const SettingEntry &entry) const
{
    const QString section = SettingsSchema::section();
    // A missing key leaves the control as it is, except the hotkeys: no hotkey.
    const QVariant current = entry.domain == SettingDomain::Hotkey ? QVariant(0) : value(entry.key);
    switch (entry.type) {
    case SettingType::Bool: return ini.readBool(section, entry.fileKey, current.toBool());
    case SettingType::Int: return ini.readInt(section, entry.fileKey, current.toInt());
    case SettingType::String: break;
    }
    return ini.readString(section, entry.fileKey, current.toString());
}

void Settings::afterLoading(SettingKey key)
{
    switch (key) {
    // These two colour fields are refreshed only here; a setValue() from the dialog leaves them as
    // they were.
    case SettingKey::TvFontColour: m_tvFontColour = intValue(key); break;
    case SettingKey::SpectrumColour: m_spectrumColour = intValue(key); break;
    case SettingKey::KindleSys:
        // The main window's e-book label shows the reader system's name.
        if (const int system = intValue(key); system >= 0)
            setValue(SettingKey::EbookFolderLabel, SettingLists::kindleSystems().value(system));
        break;
    default: break;
    }
}

bool Settings::saveFile(SettingsFile file)
{
    IniFile ini(filePath(file));
    const QString section = SettingsSchema::section();
    // Rows sharing a key are each written: open (1) and toolbar3 (2) carry the same
    // OpenFolderAfterRecording value, and proxyadd and proxysite the same proxy address.
    for (const SettingEntry &entry : SettingsSchema::saveOrder(file)) {
        switch (entry.type) {
        case SettingType::Bool: ini.writeBool(section, entry.fileKey, boolValue(entry.key)); break;
        case SettingType::Int: ini.writeInt(section, entry.fileKey, intValue(entry.key)); break;
        case SettingType::String: ini.writeString(section, entry.fileKey, stringValue(entry.key)); break;
        }
    }
    // The error is cleared on success, so errorString() only describes the latest failed save.
    if (ini.save()) {
        m_error.clear();
        return true;
    }
    m_error = ini.errorString();
    return false;
}

// ---- Output devices ---------------------------------------------------------

void Settings::setOutputDevices(const QStringList &devices)
{
    m_devices = devices;
    m_devicesKnown = true;
    // Writing the current index back re-normalises it now that the list is known. With two
    // devices, dev 3 becomes -1 and emits changed(); an index still in range is no change.
    setValue(SettingKey::OutputDevice, intValue(SettingKey::OutputDevice));
}

void Settings::rescanOutputDevices(const QStringList &devices)
{
    m_devices = devices;
    m_devicesKnown = true;
    setValue(SettingKey::OutputDevice, -1);
}

// ---- Settings window rules ----------------------------------------------------

bool Settings::writeDeviceListOnce(const QStringList &devices)
{
    const QString path = Paths::kesFile(QStringLiteral("device.ini"));
    // An existing file, whatever its contents, counts as success and is never rewritten.
    if (QFileInfo::exists(path))
        return true;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // Each name is followed by a newline, so an empty device list writes an empty file.
    QString text;
    for (const QString &device : devices)
        text += device + QLatin1Char('\n');
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed
    // write leaves no partial device.ini.
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0 && file.commit();
}

void Settings::settingsWindowClosed()
{
    // Nothing in the program reads the file: a failure is only worth a note.
    if (!writeDeviceListOnce(m_devices))
        qWarning("Kestrune: %s not written", qPrintable(Paths::kesFile(QStringLiteral("device.ini"))));
    // Whitespace-only text counts as empty and also becomes "5".
    if (stringValue(SettingKey::CollapseThreshold).trimmed().isEmpty())
        setValue(SettingKey::CollapseThreshold, QStringLiteral("5"));
}

bool Settings::restoreRecordFolderIfMissing()
{
    const QString folder = stringValue(SettingKey::RecordingFolder);
    // An existing folder keeps the typed value. An empty or missing one gets the start value back,
    // even if that start folder is itself missing.
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return false;
    setValue(SettingKey::RecordingFolder, m_recordingFolderAtStart);
    return true;
}

bool Settings::anyTargetFolderExists() const
{
    return QFileInfo(stringValue(SettingKey::RecordingFolder)).isDir()
           || QFileInfo(stringValue(SettingKey::QrFolder)).isDir();
}

// ---- Values read through their lists -------------------------------------------

QString Settings::startNodeText() const
{
    // QStringList::value() returns an empty string for -1 or any index outside the list.
    return SettingLists::startNodes().value(intValue(SettingKey::StartupCategory));
}

QString Settings::genreText() const
{
    return SettingLists::genreTexts().value(intValue(SettingKey::BlindBoxGenre));
}

std::optional<QSize> Settings::customTvWindowSize() const
{
    int width = 0;
    int height = 0;
    // x "650" and y "450" give 650×450. A zero, a negative number or a non-number in either field
    // gives nothing.
    if (!IniFile::parseInt(stringValue(SettingKey::TvWindowWidth), &width)
        || !IniFile::parseInt(stringValue(SettingKey::TvWindowHeight), &height) || width <= 0 || height <= 0)
        return std::nullopt;
    return QSize(width, height);
}

QString Settings::kindleSyncTarget() const
{
    const QString folder = stringValue(SettingKey::KindleDirect);
    const int system = intValue(SettingKey::KindleSys);
    // Only systems 0 and 1 join drive and folder; system 2 and no choice (-1) use direct alone.
    if (system != 0 && system != 1)
        return folder;
    const QString drive = stringValue(SettingKey::KindleDrive);
    // A separator is added only when missing. Drive "F:\" with folder X gives "F:\X", drive
    // "/media/k" gives "/media/k/X", and an empty drive returns X unchanged.
    if (drive.isEmpty() || drive.endsWith(QLatin1Char('/')) || drive.endsWith(QLatin1Char('\\')))
        return drive + folder;
    return drive + QLatin1Char('/') + folder;
}

} // namespace kes
