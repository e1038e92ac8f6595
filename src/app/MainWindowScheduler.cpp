// The main window's scheduler parts: the plan list, the plan editor's
// commands, the sleep-timer button.

#include "app/AppSession.h"
#include "app/GridMenu.h"
#include "app/MainWindow.h"
#include "app/PlanEditorDialog.h"
#include "catalogue/NodeRules.h"
#include "catalogue/StationTableModel.h"
#include "scheduler/PlanRules.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>

namespace kes {

namespace {

// The plan grid never deletes a row by itself: Ctrl+Delete is swallowed.
class PlanGrid : public QTableView {
public:
    using QTableView::QTableView;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // Only Ctrl+Delete is dropped; Delete alone and every other key take the table's usual
        // path.
        if (event->key() == Qt::Key_Delete && (event->modifiers() & Qt::ControlModifier)) {
            event->accept();
            return;
        }
        QTableView::keyPressEvent(event);
    }
};

QList<StationTableModel::Column> planColumns()
{
    // Each column gives the field, a width, an alignment and, for the two times, a display format.
    // The widths sum to 529.
    const QString time = QStringLiteral("HH:mm:ss");
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    return {{Field::Name, 167, left},
            {Field::Cycle, 75},
            {Field::StartTime, 70, Qt::AlignCenter, time},
            {Field::EndTime, 70, Qt::AlignCenter, time},
            {Field::PlanKind, 77},
            {Field::FinishAction, 70}};
}

} // namespace

void MainWindow::bindScheduler()
{
    buildPlanGrid();
    buildSleepButton();
    // "添加计划..." heads the grid menu.
    m_addPlanItem = new QAction(QStringLiteral("添加计划..."), m_gridMenu);
    // value(0) is null on an empty grid menu, so the item is then appended instead of heading it.
    m_gridMenu->insertAction(m_gridMenu->actions().value(0), m_addPlanItem);
    connect(m_addPlanItem, &QAction::triggered, this, &MainWindow::openPlanEditor);
}

void MainWindow::buildPlanGrid()
{
    StationTable &stations = m_session.stations();
    // The plan model reads the same station table as the station grid, through the plan columns.
    m_planModel = new StationTableModel(&stations, planColumns(), this);
    m_planGrid = new PlanGrid;
    m_planGrid->setObjectName(QStringLiteral("planGrid"));
    m_planGrid->setModel(m_planModel);
    m_planGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_planGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_planGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_planGrid->verticalHeader()->hide();
    // Widths come from the model's column list, one column at a time.
    for (int column = 0; column < m_planModel->columnCount(); ++column)
        m_planGrid->setColumnWidth(column, m_planModel->columnWidth(column));
    // showPlanList shows index 1 for this grid, which holds when m_gridPages had one page before
    // it.
    m_gridPages->addWidget(m_planGrid);

    // The plan grid's current row is the table's cursor, as in the station grid.
    connect(m_planGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                // Rows count from 0 and records from 1, so row 2 is record 3. The list must be
                // shown, and an equal record is not set again. This check and the one in the
                // handler below stop the two updates feeding each other.
                if (m_planListShown && current.isValid() && current.row() + 1 != m_session.stations().recNo())
                    m_session.stations().setRecNo(current.row() + 1);
            });
    connect(&stations, &StationTable::currentChanged, this, [this](int recNo) {
        // This is the reverse direction: record 1 selects row 0. An invalid index, as for record
        // 0, changes nothing, and a row that is already current is left alone.
        const QModelIndex index = m_planModel->index(recNo - 1, 0);
        if (index.isValid() && m_planGrid->currentIndex().row() != index.row())
            m_planGrid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect
                                                                     | QItemSelectionModel::Rows);
    });

    m_planMenu = new QMenu(this);
    m_planMenu->addAction(QStringLiteral("修改计划"), this, &MainWindow::openPlanEditor);
    m_planMenu->addAction(QStringLiteral("删除计划"), this, [this] {
        // After a removal, the tree returns to the station tasks node only if the table still
        // holds rows.
        if (m_session.scheduler().plans().removeCurrent() && !m_session.stations().isEmpty())
            goToNode(NodeTexts::StationTasks);
    });
    m_planGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_planGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // An empty plan list offers nothing to modify or delete.
        if (!m_session.stations().isEmpty())
            m_planMenu->popup(m_planGrid->viewport()->mapToGlobal(pos));
    });
}

void MainWindow::showPlanList(bool shown)
{
    // The flag also gates the row-to-record sync and is handed to each new plan editor.
    m_planListShown = shown;
    m_gridPages->setCurrentIndex(shown ? 1 : 0);
}

PlanEditorDialog *MainWindow::createPlanEditor()
{
    return new PlanEditorDialog(m_session, m_planListShown, this);
}

void MainWindow::openPlanEditor()
{
    PlanEditorDialog *editor = createPlanEditor();
    // The editor deletes itself on close. It is centred on the screen's full geometry, not the
    // available area.
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->adjustSize();
    if (const QScreen *screen = this->screen())
        editor->move(screen->geometry().center() - editor->rect().center());
    editor->exec();
}

void MainWindow::buildSleepButton()
{
    SleepTimer &sleep = m_session.scheduler().sleepTimer();
    m_sleepButton = new QToolButton;
    m_sleepButton->setObjectName(QStringLiteral("sleepButton"));
    m_sleepButton->setText(QStringLiteral("关机"));
    m_sleepButton->setAutoRaise(true);
    m_sleepButton->setFocusPolicy(Qt::NoFocus);
    m_sleepButton->setCheckable(true);
    m_sleepButton->setPopupMode(QToolButton::MenuButtonPopup);
    auto *durations = new QMenu(m_sleepButton);
    // There is one menu action per duration from PlanRules, each arming the timer for its minutes.
    for (int minutes : PlanRules::sleepMinutes())
        durations->addAction(PlanRules::sleepMenuText(minutes), &sleep, [&sleep, minutes] { sleep.arm(minutes); });
    m_sleepButton->setMenu(durations);
    // A click that leaves the button up cancels; the button offers no duration.
    connect(m_sleepButton, &QToolButton::clicked, this, [this, &sleep](bool pressed) {
        // Clicking an unarmed button checks it, but showSleepTimer resets the check to isArmed(),
        // so the button springs back up. Clicking an armed one unchecks it and cancels the timer.
        if (!pressed)
            sleep.cancel();
        showSleepTimer();
    });
    // Every timer change updates the button, so timers armed from the menu show as well.
    connect(&sleep, &SleepTimer::changed, this, &MainWindow::showSleepTimer);
    showSleepTimer();
    auto *row = static_cast<QHBoxLayout *>(m_toolbar->layout());
    // The button is inserted before the row's last item.
    row->insertWidget(row->count() - 1, m_sleepButton);
}

void MainWindow::showSleepTimer()
{
    const SleepTimer &sleep = m_session.scheduler().sleepTimer();
    // The check mirrors the armed state, and the tooltip shows the timer's hint.
    m_sleepButton->setChecked(sleep.isArmed());
    m_sleepButton->setToolTip(sleep.hint());
}

} // namespace kes
