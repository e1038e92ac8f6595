// The main window's favourites, groups and user-defined stations: the
// favourite toggle button and its drop-down, the grid menu's items, the tree's
// context menu, dragging a station onto a group, the dialogs and the
// favourites auto-collapse of the show sequence.

#include "app/AddToGroupDialog.h"
#include "app/AppSession.h"
#include "app/CustomStationDialog.h"
#include "app/GridMenu.h"
#include "app/GroupDialog.h"
#include "app/MainWindow.h"
#include "app/StationGrid.h"
#include "app/TopStrip.h"
#include "catalogue/NodeRules.h"
#include "online/MailCommands.h"

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QToolButton>
#include <QTreeView>

namespace kes {

namespace {

// What a station dragged from the grid carries: its name (the row moved is
// the table's current row, as the drop handling reads it).
const QString StationMime = QStringLiteral("application/x-kestrune-station");

// Draws the favourite button's icon at run time: a 32 × 32 transparent pixmap with a star glyph in
// a 28-pixel font, centred. A filled amber star means the current station is marked, and an
// outline grey star means it is not. showFavouriteCaption is its only caller here, so the icon
// always follows the caption.
QIcon starIcon(bool marked)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font = p.font();
    font.setPixelSize(28);
    p.setFont(font);
    p.setPen(marked ? QColor(0xE8, 0xA3, 0x17) : QColor(0x8C, 0x8C, 0x8C));
    p.drawText(pixmap.rect(), Qt::AlignCenter, marked ? QStringLiteral("★") : QStringLiteral("☆"));
    return QIcon(pixmap);
}

// Starts a drag of the current row when the mouse moves with the left button
// down past the platform's drag distance.
class StationDragStarter : public QObject {
public:
    // Parented to the grid, so it is deleted with the grid and bindStationDrag needs to keep no
    // pointer to it. The filter goes on the viewport because that is where an item view receives
    // its mouse events. currentName is called only when a drag starts, so it reads the row that is
    // current at that moment.
    StationDragStarter(QAbstractItemView *grid, std::function<QString()> currentName)
        : QObject(grid)
        , m_grid(grid)
        , m_currentName(std::move(currentName))
    {
        grid->viewport()->installEventFilter(this);
    }

protected:
    // A press arms the drag only for the left button and records where it happened. A later move
    // with the left button still down starts the drag once it has travelled at least
    // startDragDistance in Manhattan length. Example with a distance of 10: a press at (10,10) and
    // a move to (13,12) give 5, so nothing happens; a move to (16,14) gives 10 and starts the
    // drag. Returning true on that move keeps the view from also handling it as a selection move.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            m_pressed = mouse->button() == Qt::LeftButton;
            m_start = mouse->position().toPoint();
        } else if (event->type() == QEvent::MouseMove && m_pressed) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            // A move without the left button means the press ended unseen, so the filter disarms
            // and a later move cannot start a drag.
            if (!(mouse->buttons() & Qt::LeftButton)) {
                m_pressed = false;
            } else if ((mouse->position().toPoint() - m_start).manhattanLength() >= QApplication::startDragDistance()) {
                // Disarmed before startDrag because QDrag::exec runs its own event loop until the
                // drop or cancel.
                m_pressed = false;
                startDrag();
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_pressed = false;
        }
        // All other events pass on, so clicking and selecting in the grid work as they would
        // without the filter.
        return false;
    }

private:
    // The name is stored twice: in the private StationMime format that GroupDropTarget tests for,
    // and as plain text. Copy and Link are offered, and Link is the default, the same action the
    // tree sets when it accepts. The QDrag is parented to the grid and owns the mime data.
    void startDrag()
    {
        const QString name = m_currentName();
        auto *mime = new QMimeData;
        mime->setData(StationMime, name.toUtf8());
        mime->setText(name);
        auto *drag = new QDrag(m_grid);
        drag->setMimeData(mime);
        drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::LinkAction);
    }

    QAbstractItemView *m_grid;
    std::function<QString()> m_currentName;
    QPoint m_start;
    bool m_pressed = false;
};

// The tree's side of the drag: only group nodes accept a station.
class GroupDropTarget : public QObject {
public:
    // Both the tree and its viewport must accept drops, and the filter sits on the viewport
    // because drag events are delivered there. Marks is held by reference, so the session's marks
    // must outlive the tree.
    GroupDropTarget(QTreeView *tree, Marks &marks)
        : QObject(tree)
        , m_tree(tree)
        , m_marks(marks)
    {
        tree->setAcceptDrops(true);
        tree->viewport()->setAcceptDrops(true);
        tree->viewport()->installEventFilter(this);
    }

protected:
    // Every drag event is consumed (returns true), so the tree's own drag-and-drop handling never
    // runs. Only a validated Drop reaches Marks.
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto *drag = static_cast<QDragMoveEvent *>(event);
            const bool fromGrid = drag->mimeData()->hasFormat(StationMime);
            if (fromGrid && m_marks.acceptsDrop(m_tree->indexAt(drag->position().toPoint()))) {
                drag->setDropAction(Qt::LinkAction);
                drag->accept();
            } else if (event->type() == QEvent::DragEnter && fromGrid) {
                // Entered over another node: keep receiving moves to find a group.
                drag->accept();
                // The rectangle passed to ignore marks only that node's area as refusing, so Qt
                // sends moves again once the pointer leaves it. An invalid index gives an empty
                // rectangle.
                drag->ignore(m_tree->visualRect(m_tree->indexAt(drag->position().toPoint())));
            } else {
                // Drags that do not carry StationMime are refused over every node.
                drag->ignore();
            }
            return true;
        }
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            // A persistent index is used because dropOnGroup may change the model. A persistent
            // index follows its row through that change, so the expansion below still targets the
            // group the station was dropped on.
            const QPersistentModelIndex target = m_tree->indexAt(drop->position().toPoint());
            // Checked again on drop, since the pointer may rest on a node that the last move did
            // not test.
            if (!drop->mimeData()->hasFormat(StationMime) || !m_marks.acceptsDrop(target)) {
                drop->ignore();
                return true;
            }
            drop->setDropAction(Qt::LinkAction);
            drop->accept();
            // The group is expanded only when dropOnGroup reports success and the index is still
            // valid afterwards.
            if (m_marks.dropOnGroup(target) && target.isValid())
                m_tree->expandRecursively(target);
            return true;
        }
        default: return false;
        }
    }

private:
    QTreeView *m_tree;
    Marks &m_marks;
};

} // namespace

// Order matters here. buildCollectionItems creates m_favouriteItem and m_customStationsMenu, then
// buildFavouriteButton calls showFavouriteCaption, which writes to that item; reversing the two
// would dereference a null action. m_gridMenu, m_top, m_grid and m_tree must already exist.
void MainWindow::bindCollections()
{
    buildCollectionItems();
    buildFavouriteButton();
    buildTreeMenu();
    bindStationDrag();
    // Every click on a row keeps the favourite button and item in step with it.
    connect(m_grid, &QAbstractItemView::clicked, this,
            [this] { showFavouriteCaption(Marks::favouriteCaption(m_session.stations().text(Field::Favourite))); });
    // Each node names the favourite caption and whether the custom-station
    // submenu applies (after the node's own handling set the view).
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &index) {
        // When favouriteCaption is empty, showFavouriteCaption leaves the button unchanged. The
        // custom-station submenu is also disabled while the station table is empty.
        const NodeSelection selection = m_session.tree().selectionFor(index);
        showFavouriteCaption(selection.favouriteCaption);
        m_customStationsMenu->setEnabled(selection.customStationMenuAllowed && !m_session.stations().isEmpty());
    });
}

// The button is placed on the top strip with fixed geometry rather than in a layout.
// MenuButtonPopup splits it in two: a click on the main part toggles the favourite, and the arrow
// opens the drop-down. That drop-down's clear passes true, where the grid and tree menus pass
// false.
void MainWindow::buildFavouriteButton()
{
    m_favouriteButton = new QToolButton(m_top);
    m_favouriteButton->setObjectName(QStringLiteral("favouriteButton"));
    m_favouriteButton->setGeometry(113, 5, 36, 60);
    m_favouriteButton->setIconSize(QSize(28, 28));
    m_favouriteButton->setAutoRaise(true);
    m_favouriteButton->setFocusPolicy(Qt::NoFocus);
    m_favouriteButton->setPopupMode(QToolButton::MenuButtonPopup);
    m_favouriteMenu = new QMenu(m_favouriteButton);
    m_favouriteMenu->addAction(QStringLiteral("清空收藏夹"), this, [this] { m_session.marks().clearFavourites(true); });
    m_favouriteButton->setMenu(m_favouriteMenu);
    connect(m_favouriteButton, &QToolButton::clicked, this, &MainWindow::toggleFavourite);
    showFavouriteCaption(QStringLiteral("添加收藏"));
}

// An empty caption is ignored. Only the exact caption "取消收藏" counts as marked and gives the filled
// star; any other caption, such as "添加收藏", gives the outline star. The tooltip, icon and grid-menu
// item change together.
void MainWindow::showFavouriteCaption(const QString &caption)
{
    if (caption.isEmpty())
        return;
    const bool marked = caption == QStringLiteral("取消收藏");
    m_favouriteButton->setToolTip(caption);
    m_favouriteButton->setIcon(starIcon(marked));
    m_favouriteItem->setText(caption);
}

// The caption comes from the toggle's result rather than from re-reading the table. Added shows
// the remove caption and Removed shows the add caption; any other result leaves both unchanged.
void MainWindow::toggleFavourite()
{
    switch (m_session.marks().toggleFavourite()) {
    case Marks::Toggle::Added: showFavouriteCaption(QStringLiteral("取消收藏")); break;
    case Marks::Toggle::Removed: showFavouriteCaption(QStringLiteral("添加收藏")); break;
    default: break;
    }
}

// Items are inserted relative to the grid menu's existing items, so presetsItem,
// startupCategoryItem and diagnoseItem must already be in the menu.
void MainWindow::buildCollectionItems()
{
    Marks &marks = m_session.marks();
    CustomStations &custom = m_session.customStations();

    m_customStationItem = new QAction(QStringLiteral("添加自定义电台..."), m_gridMenu);
    connect(m_customStationItem, &QAction::triggered, this, &MainWindow::openCustomStationEditor);
    m_gridMenu->insertAction(m_gridMenu->presetsItem(), m_customStationItem);
    // The snapshot is taken after the custom-station item is inserted, and the action after
    // presets is looked up from it. Example: for [custom, presets, X], presets is at index 1, so
    // the new item goes before X, right after presets. If presets is last, value() returns null
    // and insertAction appends, which again places it after presets.
    const QList<QAction *> items = m_gridMenu->actions();
    auto *addToGroup = new QAction(QStringLiteral("添加到分组..."), m_gridMenu);
    connect(addToGroup, &QAction::triggered, this, &MainWindow::openAddToGroupDialog);
    m_gridMenu->insertAction(items.value(items.indexOf(m_gridMenu->presetsItem()) + 1), addToGroup);

    QAction *startup = m_gridMenu->startupCategoryItem();
    m_favouriteItem = new QAction(QStringLiteral("添加收藏"), m_gridMenu);
    m_favouriteItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    m_favouriteItem->setShortcutContext(Qt::WindowShortcut);
    connect(m_favouriteItem, &QAction::triggered, this, &MainWindow::toggleFavourite);
    addAction(m_favouriteItem); // Ctrl+D anywhere in the window
    // Each of the following goes just before the startup item, so they appear in insertion order:
    // favourite, custom-station submenu, separator, convert.
    m_gridMenu->insertAction(startup, m_favouriteItem);
    m_customStationsMenu = new QMenu(QStringLiteral("自定义电台相关"), m_gridMenu);
    m_customStationsMenu->addAction(QStringLiteral("删除所有自定义电台"), &custom, &CustomStations::deleteAllCustom);
    m_gridMenu->insertMenu(startup, m_customStationsMenu);
    m_gridMenu->insertSeparator(startup);
    m_convertItem = new QAction(QStringLiteral("将当前电台转为“用户自定义”类型"), m_gridMenu);
    connect(m_convertItem, &QAction::triggered, &custom, &CustomStations::convertCurrent);
    m_gridMenu->insertAction(startup, m_convertItem);

    QAction *diagnose = m_gridMenu->diagnoseItem();
    auto *clear = new QAction(QStringLiteral("清空收藏夹"), m_gridMenu);
    connect(clear, &QAction::triggered, &marks, [&marks] { marks.clearFavourites(false); });
    m_gridMenu->insertAction(diagnose, clear);
    auto *remove = new QAction(QStringLiteral("彻底删除电台"), m_gridMenu);
    connect(remove, &QAction::triggered, &custom, &CustomStations::deleteStation);
    m_gridMenu->insertAction(diagnose, remove);

    // The opening handling's items of these parts (after the grid menu's own).
    connect(m_gridMenu, &QMenu::aboutToShow, this, [this] {
        const StationTable &stations = m_session.stations();
        m_favouriteItem->setText(Marks::favouriteCaption(stations.text(Field::Favourite)));
        // Modify mode means the current row is already user-defined. Conversion is then disabled,
        // and the editor item reads as the modify command.
        const bool userDefined = m_session.customStations().modeForCurrent() == CustomStations::Mode::Modify;
        m_convertItem->setEnabled(!userDefined);
        m_customStationItem->setText(userDefined ? QStringLiteral("修改自定义电台...")
                                                 : QStringLiteral("添加自定义电台..."));
    });
}

void MainWindow::buildTreeMenu()
{
    Marks &marks = m_session.marks();
    m_treeMenu = new QMenu(m_tree);
    QAction *groupDialog = m_treeMenu->addAction(QStringLiteral("新建 | 编辑分组"), this, &MainWindow::openGroupDialog);
    QAction *deleteGroup = m_treeMenu->addAction(QStringLiteral("删除分组"), this,
                                                 [this, &marks] { marks.deleteGroup(m_tree->currentIndex()); });
    QAction *pg18
        = m_treeMenu->addAction(QStringLiteral("下载 PG18+ 电台"), &m_session.pg18(), &Pg18Supplement::download);
    m_treeMenu->addAction(QStringLiteral("清空收藏夹"), this, [&marks] { marks.clearFavourites(false); });

    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // The three actions are captured by value and marks by reference. When rules.opens is false,
    // no menu appears at all; otherwise item visibility is decided again for each node at request
    // time. popup does not block.
    connect(m_tree, &QWidget::customContextMenuRequested, this, [=, this, &marks](const QPoint &pos) {
        // The press already selected the node under the mouse.
        const Marks::TreeMenu rules = marks.treeMenuFor(m_tree->currentIndex());
        if (!rules.opens)
            return;
        groupDialog->setVisible(rules.groupItems);
        deleteGroup->setVisible(rules.groupItems);
        pg18->setVisible(rules.pg18Download);
        m_treeMenu->popup(m_tree->viewport()->mapToGlobal(pos));
    });
}

void MainWindow::bindStationDrag()
{
    // Both helpers parent themselves to the grid or the tree, so these bare news are owned and
    // live as long as the views.
    new StationDragStarter(m_grid, [this] { return m_session.stations().text(Field::Name); });
    new GroupDropTarget(m_tree, m_session.marks());
}

void MainWindow::applyFavouritesCollapse()
{
    // The node at position 0 is the favourites node. Marks::favouritesExpanded decides from the
    // collapse setting, the threshold setting and that node's child count. An empty result leaves
    // the node as it is.
    const QModelIndex favourites = m_session.tree().indexAtPosition(0);
    if (!favourites.isValid())
        return;
    const Settings &settings = m_session.settings();
    const std::optional<bool> expanded = Marks::favouritesExpanded(settings.boolValue(SettingKey::CollapseFavourites),
                                                                   settings.stringValue(SettingKey::CollapseThreshold),
                                                                   m_session.tree().rowCount(favourites));
    if (expanded)
        m_tree->setExpanded(favourites, *expanded);
}

GroupDialog *MainWindow::createGroupDialog()
{
    // The dialog works on the tree's current node. It is placed offset from the frame's top-left
    // corner and shifted down by the toolbar height. The caller owns it.
    auto *dialog = new GroupDialog(m_session.marks(), m_tree->currentIndex(), this);
    dialog->move(frameGeometry().topLeft() + QPoint(150, 120 + m_toolbar->height()));
    return dialog;
}

void MainWindow::openGroupDialog()
{
    // The unique_ptr deletes the dialog after exec even though the window is its parent, so closed
    // dialogs do not pile up as children. When a group was created, the first top-level node is
    // expanded.
    std::unique_ptr<GroupDialog> dialog(createGroupDialog());
    dialog->exec();
    if (dialog->created())
        m_tree->expand(m_session.tree().indexAtPosition(0));
}

AddToGroupDialog *MainWindow::createAddToGroupDialog()
{
    return new AddToGroupDialog(m_session.marks(), this);
}

void MainWindow::openAddToGroupDialog()
{
    std::unique_ptr<AddToGroupDialog> dialog(createAddToGroupDialog());
    // adjustSize runs before centring so that rect() has the final size. The dialog is centred on
    // the available area of the window's screen; without a screen it keeps its default position.
    dialog->adjustSize();
    if (const QScreen *screen = this->screen())
        dialog->move(screen->availableGeometry().center() - dialog->rect().center());
    dialog->exec();
}

CustomStationDialog *MainWindow::createCustomStationEditor()
{
    CustomStations &custom = m_session.customStations();
    // The mode is fixed from the current row when the editor is created. The user name is read
    // when a submission is made, not when the editor is built.
    auto *editor = new CustomStationDialog(custom, m_session.marks(), m_session.commands(), m_session.engine(),
                                           custom.modeForCurrent(), this);
    CollectionBackups &backups = m_session.backups();
    editor->setSmartImport([&backups] { backups.smartImport(CollectionBackups::Kind::UserStations); });
    editor->setSubmission([this](const StationDraft &draft) {
        m_mail->submitStation(m_session.settings().stringValue(SettingKey::UserName), draft);
    });
    return editor;
}

void MainWindow::openCustomStationEditor()
{
    std::unique_ptr<CustomStationDialog> dialog(createCustomStationEditor());
    dialog->adjustSize();
    if (const QScreen *screen = this->screen())
        dialog->move(screen->availableGeometry().center() - dialog->rect().center());
    dialog->exec();
}

} // namespace kes
