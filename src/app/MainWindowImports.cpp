// The main window's backups, imports, playlists and opened files: the
// favourite button's drop-down, the grid menu's "自定义电台相关" items, the
// preview window and the hand-over of files and addresses.

#include "app/AppSession.h"
#include "app/BackupPreviewDialog.h"
#include "app/GridMenu.h"
#include "app/MainWindow.h"
#include "app/MediaControlsBinding.h"
#include "app/PlainText.h"
#include "app/TopStrip.h"
#include "catalogue/NodeRules.h"
#include "collections/OpenedItems.h"
#include "collections/PlaylistTransfer.h"

#include <QMenu>

#include <functional>

namespace kes {

namespace {

using Kind = CollectionBackups::Kind;
using Place = CollectionBackups::Place;

// A new item placed before `before` (the menu's clear command, which stays last
// of the menu's own commands).
void insertItem(QMenu *menu, QAction *before, const QString &text, QObject *context, std::function<void()> run)
{
    // The menu parents the new action, so it goes with the menu; connecting with `context` ends
    // the connection once that object is destroyed.
    auto *item = new QAction(text, menu);
    QObject::connect(item, &QAction::triggered, context, std::move(run));
    menu->insertAction(before, item);
}

} // namespace

void MainWindow::bindImports()
{
    CollectionBackups &backups = m_session.backups();
    StationTable &table = m_session.stations();

    // Backup and imports come before "清空收藏夹"; the playlists follow it.
    QMenu *favourites = m_favouriteMenu;
    // value(0) gives null on an empty menu, and insertAction then appends. Each insertion goes
    // before the same action, so the order is backup, manual, smart, then the clear command.
    QAction *clearFavourites = favourites->actions().value(0);
    insertItem(favourites, clearFavourites, QStringLiteral("备份当前收藏夹..."), this,
               [&backups] { backups.backup(Kind::Favourites, Place::MainWindow); });
    insertItem(favourites, clearFavourites, QStringLiteral("手工导入收藏夹..."), this,
               [&backups] { backups.manualImport(Kind::Favourites, Place::MainWindow); });
    insertItem(favourites, clearFavourites, QStringLiteral("智能导入收藏夹"), this,
               [&backups] { backups.smartImport(Kind::Favourites); });
    // The separator and the playlist items are appended, so they come after the clear command.
    favourites->addSeparator();
    favourites->addAction(QStringLiteral("导入播放列表..."), this, [this, &table] {
        // The tree moves to the user-defined node only when the import reports success.
        if (PlaylistTransfer::importChosen(table))
            goToNode(NodeTexts::UserDefined);
    });
    favourites->addAction(QStringLiteral("导出收藏夹为播放列表..."), this,
                          [&table] { PlaylistTransfer::exportChosen(table, PlaylistFiles::Selection::Favourites); });
    QMenu *groups = favourites->addMenu(QStringLiteral("导出分组为播放列表"));
    // The submenu is rebuilt each time it opens, so it lists the groups as they are at that
    // moment.
    connect(groups, &QMenu::aboutToShow, this, [this, groups] { prepareGroupExportMenu(groups); });
    favourites->addAction(QStringLiteral("导出自定义电台为播放列表..."), this,
                          [&table] { PlaylistTransfer::exportChosen(table, PlaylistFiles::Selection::UserDefined); });

    // Backup and imports come before "删除所有自定义电台".
    QAction *deleteAllCustom = m_customStationsMenu->actions().value(0);
    insertItem(m_customStationsMenu, deleteAllCustom, QStringLiteral("备份..."), this,
               [&backups] { backups.backup(Kind::UserStations, Place::MainWindow); });
    insertItem(m_customStationsMenu, deleteAllCustom, QStringLiteral("手动导入..."), this,
               [&backups] { backups.manualImport(Kind::UserStations, Place::MainWindow); });
    insertItem(m_customStationsMenu, deleteAllCustom, QStringLiteral("智能导入"), this,
               [&backups] { backups.smartImport(Kind::UserStations); });

    // Desktop clients open files and addresses through the media controls.
    m_mediaControls->controls().setOpenCommand([this](const QString &uri) {
        // The window comes back from the tray first. The address then takes the same path as
        // opened or dropped files.
        restoreFromTray();
        openItems({uri});
    });
}

void MainWindow::prepareGroupExportMenu(QMenu *menu)
{
    // The menu is rebuilt from scratch. The favourites node sits at tree position 0, and only its
    // group children become items; an invalid node runs no rows. With three children of which two
    // are groups, the menu gets two items.
    menu->clear();
    CategoryTreeModel &tree = m_session.tree();
    const QModelIndex favourites = tree.indexAtPosition(0);
    for (int row = 0; favourites.isValid() && row < tree.rowCount(favourites); ++row) {
        const QModelIndex group = tree.index(row, 0, favourites);
        if (!tree.isGroup(group))
            continue;
        const QString name = group.data().toString();
        // The name is captured by value, so the export uses the group name as read when the menu
        // opened. Only the shown text goes through PlainText::menuText.
        menu->addAction(PlainText::menuText(name), this, [this, name] {
            PlaylistTransfer::exportChosen(m_session.stations(), PlaylistFiles::Selection::Group, name);
        });
    }
    // With no groups the submenu holds a single disabled placeholder, so it never opens empty.
    if (menu->isEmpty())
        menu->addAction(QStringLiteral("(无分组)"))->setEnabled(false);
}

void MainWindow::openItems(const QStringList &items)
{
    // handle turns the items into actions in order. Play actions play by name; every other kind
    // opens the backup preview in dropped mode on the action's value.
    for (const OpenedItems::Action &action : OpenedItems::handle(m_session.stations(), items)) {
        if (action.kind == OpenedItems::Action::Kind::Play)
            m_session.commands().playByName(action.value);
        else
            openBackupPreview(BackupPreview::Mode::Dropped, action.value);
    }
}

void MainWindow::openBackupPreview(BackupPreview::Mode mode, const QString &file)
{
    // The dialog lives on the stack: exec blocks until it closes, and the dialog is destroyed on
    // return.
    BackupPreviewDialog dialog(m_session.backups(), mode, file, this);
    dialog.exec();
}

} // namespace kes
