#include "app/MainWindow.h"

#include "app/AppIcons.h"
#include "app/AppSession.h"
#include "app/StationGrid.h"
#include "app/TreeNodeDelegate.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QSystemTrayIcon>
#include <QTreeView>
#include <QVBoxLayout>

namespace kes {

namespace {

// Geometry of the full layout (client coordinates).
constexpr int TopStripHeight = 70;
constexpr int LeftColumnWidth = 185;
constexpr int CentreWidth = 531;
constexpr int BodyHeight = MainWindow::ClientHeight - TopStripHeight;

QWidget *placed(QWidget *widget, int x, int y, int w, int h)
{
    widget->setGeometry(x, y, w, h);
    return widget;
}

} // namespace

MainWindow::MainWindow(AppSession &session, QWidget *parent) : QMainWindow(parent), m_session(session)
{
    setWindowTitle(QStringLiteral("Kestrune"));
    setWindowIcon(AppIcons::windowIcon());
    // Fixed border, minimise only.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    m_pages = new QStackedWidget(this);
    m_pages->setFixedSize(ClientWidth, ClientHeight);
    auto *browser = new QWidget;
    browser->setObjectName(QStringLiteral("Default"));
    m_pages->addWidget(browser);
    setCentralWidget(m_pages);
    setFixedSize(ClientWidth, ClientHeight);

    buildTopStrip(browser);
    buildLeftColumn(browser);
    buildCentre(browser);
    buildTray();
    bindCatalogue();
}

MainWindow::~MainWindow() = default;

void MainWindow::buildTopStrip(QWidget *page)
{
    auto *strip = placed(new QWidget(page), 0, 0, ClientWidth, TopStripHeight);
    strip->setObjectName(QStringLiteral("topStrip"));

    m_statusPanel = new QStackedWidget(strip);
    placed(m_statusPanel, 150, 1, 350, 68);
    m_statusPanel->setFrameShape(QFrame::StyledPanel);
    auto *defaultPage = new QWidget;
    defaultPage->setObjectName(QStringLiteral("Default"));
    m_statusLabel = new QLabel(QStringLiteral("正在加载数据，请稍后..."), defaultPage);
    m_statusLabel->setObjectName(QStringLiteral("statusLabel"));
    m_statusLabel->setGeometry(8, 24, 334, 20);
    m_statusLabel->setAlignment(Qt::AlignCenter);
    m_statusPanel->addWidget(defaultPage);
}

void MainWindow::buildLeftColumn(QWidget *page)
{
    m_tree = new QTreeView(page);
    m_tree->setObjectName(QStringLiteral("categoryTree"));
    placed(m_tree, 2, TopStripHeight, LeftColumnWidth - 4, BodyHeight - 2);
    m_tree->setHeaderHidden(true);
    m_tree->setUniformRowHeights(true);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setIndentation(14);
}

void MainWindow::buildCentre(QWidget *page)
{
    m_gridPages = new QStackedWidget(page);
    placed(m_gridPages, LeftColumnWidth, TopStripHeight, CentreWidth, BodyHeight - 2);
    m_grid = new StationGrid;
    m_grid->setObjectName(QStringLiteral("stationGrid"));
    m_gridPages->addWidget(m_grid);
}

void MainWindow::buildTray()
{
    m_tray = new QSystemTrayIcon(AppIcons::picture(3), this);
    m_tray->setToolTip(QStringLiteral("Kestrune"));
    m_trayMenu = new QMenu(this);
    QAction *exitAction = m_trayMenu->addAction(QStringLiteral("退出"));
    connect(exitAction, &QAction::triggered, this, &MainWindow::exitCommand);
    m_tray->setContextMenu(m_trayMenu);
    connect(m_tray, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) { onTrayActivated(int(reason)); });
    m_tray->setVisible(true);
}

void MainWindow::bindCatalogue()
{
    m_tree->setModel(&m_session.tree());
    m_tree->setItemDelegate(new TreeNodeDelegate(m_tree));
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { onTreeNodeSelected(current); });
    // A press of any mouse button over a node selects it (right clicks too).
    connect(m_tree, &QTreeView::pressed, this, [this](const QModelIndex &index) {
        if (index.isValid())
            m_tree->setCurrentIndex(index);
    });

    StationTableModel &gridModel = m_session.gridModel();
    m_grid->setModel(&gridModel);
    for (int column = 0; column < gridModel.columnCount(); ++column)
        m_grid->setColumnWidth(column, gridModel.columnWidth(column));
    // Title click sorts by the column's field.
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        const auto &columns = m_session.gridModel().columns();
        if (column >= 0 && column < columns.size())
            m_session.stations().setSortField(fieldName(columns.at(column).field));
    });
    // The grid's current row is the table's cursor.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid() && current.row() + 1 != m_session.stations().recNo())
                    m_session.stations().setRecNo(current.row() + 1);
            });
    connect(&m_session.stations(), &StationTable::currentChanged, this, [this](int recNo) {
        const QModelIndex index = m_session.gridModel().index(recNo - 1, 0);
        if (index.isValid() && m_grid->currentIndex().row() != index.row())
            m_grid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect
                                                                 | QItemSelectionModel::Rows);
    });

    connect(&m_session, &AppSession::goToNodeRequested, this, &MainWindow::goToNode);
    m_statusLabel->setText(m_session.statusText());
    connect(&m_session, &AppSession::statusTextChanged, m_statusLabel, &QLabel::setText);
    connect(&m_session, &AppSession::quitRequested, this, [this] {
        m_closing = true;
        m_tray->hide();
        QApplication::quit();
    });
}

void MainWindow::goToNode(const QString &text)
{
    const QModelIndex index = m_session.tree().findFirst(text);
    if (!index.isValid())
        return;
    m_tree->setCurrentIndex(index);
    m_tree->expand(index);
}

void MainWindow::onTreeNodeSelected(const QModelIndex &index)
{
    const NodeSelection selection = m_session.selectNode(index);
    if (selection.page == NodeSelection::Page::StationGrid || selection.page == NodeSelection::Page::PlanGrid)
        m_pages->setCurrentIndex(0);
    if (!selection.windowTitle.isEmpty())
        setWindowTitle(selection.windowTitle);
    if (selection.resetHighlightedRow)
        m_grid->resetSelectedRow();
}

void MainWindow::onTrayActivated(int reason)
{
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
        restoreFromTray();
}

void MainWindow::restoreFromTray()
{
    m_tray->setVisible(true);
    if (m_pages->currentIndex() == 4)
        m_pages->setCurrentIndex(0);
    show();
    setWindowState(m_savedState & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The tree has the focus and its second node (the favourites' root group in
    // the shipped tree) is expanded.
    m_tree->setFocus();
    const QModelIndex second = m_session.tree().indexAtPosition(1);
    if (second.isValid())
        m_tree->expand(second);
    m_session.loadSettingsForShow();
    if (m_firstShowPending) {
        m_firstShowPending = false;
        m_session.startUpBlock();
        setWindowTitle(QStringLiteral("Kestrune"));
    }
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (m_closing) {
        event->accept();
        return;
    }
    // Closing only hides the window to the tray; the exit command ends the program.
    m_savedState = windowState();
    hide();
    event->ignore();
}

void MainWindow::endWithoutSaving()
{
    m_closing = true;
    m_session.endWithoutSaving();
}

void MainWindow::exitCommand()
{
    if (m_session.exitCommand()) {
        m_closing = true;
        close();
    }
}

} // namespace kes
