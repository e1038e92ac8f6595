#pragma once

#include "collections/ImportByName.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace kes {

class Settings;
class StationTable;

// Backups of the favourites and of the user-defined stations to .cds files of
// the user's choice, the four imports that bring them back, the preview's
// import and the record of the latest backups in the settings. Widget-free:
// the toolbar, the grid menu, the settings dialog and the preview window call
// these operations; messages and file dialogs go through the Prompter.
class CollectionBackups {
public:
    enum class Kind {
        Favourites,
        UserStations
    };
    // Where a command was started: the dialog filters and the steps after an
    // import differ between the main window's menus and the settings dialog.
    enum class Place {
        MainWindow,
        Settings
    };

    CollectionBackups(StationTable &table, Settings &settings);

    // Selects the first tree node with this text, so that the table's view
    // becomes that node's (the main window sets it; without it the view stays).
    std::function<void(const QString &nodeText)> goToNode;

    void backup(Kind kind, Place place);
    // The imports: true when the file was merged (the settings dialog then
    // closes); false after a failure message or when nothing was imported.
    bool smartImport(Kind kind);
    bool manualImport(Kind kind, Place place);
    // The settings boxes' delete buttons.
    void deleteLatestBackup(Kind kind);
    // The settings boxes' preview buttons: false (with the message) when
    // there is no backup of that kind to preview.
    bool mayPreview(Kind kind);
    // The preview window's "导入当前电台" on the listed file (empty: none).
    // True when the window should close.
    bool importPreviewed(const QString &path);

    QString latestBackup(Kind kind) const;
    QString latestBackupLabel(Kind kind) const;

    static QString dialogFilter(Kind kind, Place place, bool forImport);
    // The chosen name with its extension replaced by ".cds".
    static QString withCdsExtension(const QString &path);
    static ImportByName::Parameters importParameters(Kind kind, bool smart);
    static ImportByName::Parameters previewParameters();

private:
    void selectNode(const QString &text);
    void recordBackup(Kind kind, const QString &path);
    void saveAndReadSettings();
    QString backupNotFoundText(Kind kind) const;

    StationTable &m_table;
    Settings &m_settings;
};

} // namespace kes
