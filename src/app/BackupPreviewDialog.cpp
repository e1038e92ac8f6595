/*
 * Builds the preview dialog: a row of four flat tool buttons, a one-column table of station names
 * and a status bar that shows the listed file's path. The constructor lists a first file chosen by
 * the mode. The favourites and user-defined buttons list the latest backup of their kind. showFile
 * hands a path to BackupPreview, which keeps the names and the path that refill and importListed
 * read back. A header click sorts the kept names and redraws the table. An import hides the dialog
 * while CollectionBackups works, then accepts on success or shows the dialog again on failure.
 */
#include "app/BackupPreviewDialog.h"

#include "collections/CollectionBackups.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kes {

namespace {

// A flat (auto-raised) tool button owned by `parent`, used for each action in the toolbar row.
QToolButton *toolButton(const QString &text, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(text);
    button->setAutoRaise(true);
    return button;
}

} // namespace

BackupPreviewDialog::BackupPreviewDialog(CollectionBackups &backups, BackupPreview::Mode mode,
                                         const QString &droppedFile, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
    , m_backups(backups)
{
    setObjectName(QStringLiteral("backupPreview"));
    setModal(true);
    // Closing does not delete the dialog; whoever created it decides when it goes.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(BackupPreview::title(mode));
    resize(420, 480);

    auto *layout = new QVBoxLayout(this);
    auto *tools = new QHBoxLayout;
    tools->addWidget(new QLabel(QStringLiteral("您可以执行 :"), this));
    m_favourites = toolButton(QStringLiteral("预览最新备份的收藏夹"), this);
    m_userDefined = toolButton(QStringLiteral("预览最新备份的自定义电台"), this);
    m_import = toolButton(QStringLiteral("导入当前电台"), this);
    QToolButton *quit = toolButton(QStringLiteral("退出"), this);
    for (QToolButton *button : {m_favourites, m_userDefined, m_import, quit})
        tools->addWidget(button);
    tools->addStretch();
    layout->addLayout(tools);

    // Starts with no rows and one column; refill sets the rows from the listed names.
    m_list = new QTableWidget(0, 1, this);
    m_list->setObjectName(QStringLiteral("previewList"));
    m_list->setHorizontalHeaderLabels({QStringLiteral("电台名称 ")});
    m_list->horizontalHeader()->setStretchLastSection(true);
    // Header clicks are what trigger sorting, through the sectionClicked connection below.
    m_list->horizontalHeader()->setSectionsClickable(true);
    m_list->verticalHeader()->hide();
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setShowGrid(true);
    layout->addWidget(m_list, 1);

    auto *status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    m_path = new QLabel(status);
    m_path->setTextFormat(Qt::PlainText);
    status->addWidget(m_path, 1);
    layout->addWidget(status);

    // A button is enabled only when latestBackup returns a non-empty path. This is read once at
    // construction and is not refreshed while the dialog is open.
    m_favourites->setEnabled(!backups.latestBackup(CollectionBackups::Kind::Favourites).isEmpty());
    m_userDefined->setEnabled(!backups.latestBackup(CollectionBackups::Kind::UserStations).isEmpty());
    connect(m_favourites, &QToolButton::clicked, this,
            [this] { showFile(m_backups.latestBackup(CollectionBackups::Kind::Favourites)); });
    connect(m_userDefined, &QToolButton::clicked, this,
            [this] { showFile(m_backups.latestBackup(CollectionBackups::Kind::UserStations)); });
    connect(m_import, &QToolButton::clicked, this, &BackupPreviewDialog::importListed);
    connect(quit, &QToolButton::clicked, this, &QDialog::reject);
    // Any section click sorts by name and redraws; there is only the one column.
    connect(m_list->horizontalHeader(), &QHeaderView::sectionClicked, this, [this] {
        m_preview.sortByName();
        refill();
    });

    switch (mode) {
    case BackupPreview::Mode::Favourites: showFile(backups.latestBackup(CollectionBackups::Kind::Favourites)); break;
    case BackupPreview::Mode::UserDefined: showFile(backups.latestBackup(CollectionBackups::Kind::UserStations)); break;
    // The dropped and shared modes both list `droppedFile`. None lists nothing, so the table stays
    // empty and the path panel stays blank until a button is used.
    case BackupPreview::Mode::Dropped:
    case BackupPreview::Mode::Shared: showFile(droppedFile); break;
    case BackupPreview::Mode::None: break;
    }
    // Centres the dialog on the primary screen's available area; this step is skipped when there
    // is no primary screen.
    if (const QScreen *screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void BackupPreviewDialog::showFile(const QString &path)
{
    // When list() fails, the table and the path panel keep whatever they showed before.
    if (!m_preview.list(path))
        return;
    m_path->setText(m_preview.path());
    refill();
}

void BackupPreviewDialog::refill()
{
    const QStringList &names = m_preview.names();
    // The window colour of the QMenu palette is used for the shaded rows.
    const QColor menu = QApplication::palette("QMenu").color(QPalette::Window);
    // setRowCount grows or trims the table, and each row then gets a fresh item. Example: 5 names
    // give rows 0 to 4, and rows 1 and 3 are shaded.
    m_list->setRowCount(static_cast<int>(names.size()));
    for (int row = 0; row < names.size(); ++row) {
        auto *item = new QTableWidgetItem(names[row]);
        // Second, fourth, ... rows in the menu colour, the others white.
        item->setBackground(row % 2 == 1 ? menu : QColor(Qt::white));
        // Text is black whatever the palette says, so it stays readable on the white and
        // menu-coloured rows.
        item->setForeground(QColor(Qt::black));
        m_list->setItem(row, 0, item);
    }
}

void BackupPreviewDialog::importListed()
{
    const QString path = m_preview.path();
    // An empty path means nothing has been listed yet. importPreviewed is still called so it can
    // report that, and the dialog stays open.
    if (path.isEmpty()) {
        m_backups.importPreviewed(path); // says there is nothing to import
        return;
    }
    // The dialog is hidden for the import and comes back only when importPreviewed returns false,
    // so the user can list another file or quit.
    hide();
    if (m_backups.importPreviewed(path))
        accept();
    else
        show();
}

} // namespace kes
