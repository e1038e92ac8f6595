/*
 * Builds the two backup boxes of the settings page, stacked with no margins: favourites first,
 * then user stations. Each box holds the latest backup's label and path and five buttons wired to
 * CollectionBackups. The label and path are filled once at construction. After that they change
 * only when Settings reports a change to the backup file or time key of that kind; the buttons
 * never refresh them directly. A successful import emits closeRequested, and a successful
 * user-station manual import emits firstPageRequested before that. The preview button emits
 * previewRequested only when mayPreview allows it.
 */
#include "app/BackupSettingsGroups.h"

#include "settings/Settings.h"
#include "settings/SettingsSchema.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kes {

namespace {

using Kind = CollectionBackups::Kind;
using Place = CollectionBackups::Place;

// Index into m_labels and m_paths: favourites use 0, and every other kind uses 1.
int slot(Kind kind)
{
    return kind == Kind::Favourites ? 0 : 1;
}

// True only for the two keys that record the latest backup of `kind`; any other key leaves that
// box alone.
bool recordKey(Kind kind, SettingKey key)
{
    return kind == Kind::Favourites
               ? key == SettingKey::FavouritesBackupFile || key == SettingKey::FavouritesBackupTime
               : key == SettingKey::CustomStationsBackupFile || key == SettingKey::CustomStationsBackupTime;
}

// Object-name prefix of the box's widgets. Example: favourites give "favouritesBackupPath" and
// user stations give "customBackupPath".
QString prefix(Kind kind)
{
    return kind == Kind::Favourites ? QStringLiteral("favourites") : QStringLiteral("custom");
}

} // namespace

BackupSettingsGroups::BackupSettingsGroups(CollectionBackups &backups, Settings &settings, QWidget *parent)
    : QWidget(parent)
    , m_backups(backups)
    , m_settings(settings)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(buildBox(Kind::Favourites));
    column->addWidget(buildBox(Kind::UserStations));
    for (Kind kind : {Kind::Favourites, Kind::UserStations})
        refreshRecord(kind);
    // Refreshes only the box whose record changed. Example: CustomStationsBackupTime refreshes the
    // user-stations box, not the favourites box.
    connect(&m_settings, &Settings::changed, this, [this](SettingKey key) {
        for (Kind kind : {Kind::Favourites, Kind::UserStations}) {
            if (recordKey(kind, key))
                refreshRecord(kind);
        }
    });
}

QGroupBox *BackupSettingsGroups::buildBox(Kind kind)
{
    const bool favourites = kind == Kind::Favourites;
    auto *box = new QGroupBox(favourites ? QStringLiteral("收藏夹相关") : QStringLiteral("自定义电台相关"));
    box->setObjectName(prefix(kind) + QStringLiteral("BackupBox"));
    // Despite the name this is a vertical layout: the label, then the path, then the button row.
    auto *grid = new QVBoxLayout(box);

    auto *label = new QLabel;
    label->setObjectName(prefix(kind) + QStringLiteral("BackupLabel"));
    label->setTextFormat(Qt::PlainText);
    auto *path = new QLineEdit;
    path->setObjectName(prefix(kind) + QStringLiteral("BackupPath"));
    // The path can be selected and copied but not edited.
    path->setReadOnly(true);
    m_labels[slot(kind)] = label;
    m_paths[slot(kind)] = path;
    grid->addWidget(label);
    grid->addWidget(path);

    auto *buttons = new QHBoxLayout;
    // Each button gets a name of prefix plus `name`. Auto-default is off so that Enter in the
    // settings window does not press a backup button that has focus.
    auto add = [&](const QString &text, const char *name, auto run) {
        auto *button = new QPushButton(text);
        button->setObjectName(prefix(kind) + QLatin1String(name));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, run);
        buttons->addWidget(button);
    };
    // Backup does not touch the fields itself; the label and path follow only through
    // Settings::changed.
    add(QStringLiteral("备份..."), "BackupButton", [this, kind] { m_backups.backup(kind, Place::Settings); });
    add(QStringLiteral("智能导入"), "SmartImportButton", [this, kind] { importDone(m_backups.smartImport(kind)); });
    add(QStringLiteral("手工导入..."), "ManualImportButton", [this, kind] {
        const bool imported = m_backups.manualImport(kind, Place::Settings);
        // A user-station manual import asks for the first page before asking the window to close.
        if (imported && kind == Kind::UserStations)
            Q_EMIT firstPageRequested();
        importDone(imported);
    });
    add(QStringLiteral("预览..."), "PreviewButton", [this, kind] {
        // When mayPreview refuses, nothing is emitted.
        if (m_backups.mayPreview(kind))
            Q_EMIT previewRequested(kind == Kind::Favourites ? BackupPreview::Mode::Favourites
                                                             : BackupPreview::Mode::UserDefined);
    });
    add(QStringLiteral("删除备份"), "DeleteButton", [this, kind] { m_backups.deleteLatestBackup(kind); });
    grid->addLayout(buttons);
    return box;
}

void BackupSettingsGroups::refreshRecord(Kind kind)
{
    m_labels[slot(kind)]->setText(m_backups.latestBackupLabel(kind));
    m_paths[slot(kind)]->setText(m_backups.latestBackup(kind));
}

void BackupSettingsGroups::importDone(bool imported)
{
    // A failed import leaves the settings window open.
    if (imported)
        Q_EMIT closeRequested();
}

} // namespace kes
