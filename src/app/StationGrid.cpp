#include "app/StationGrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QWheelEvent>

namespace kes {

// Paints the highlighted row's background; everything else is the default look.
class StationGrid::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(StationGrid *grid)
        : QStyledItemDelegate(grid)
        , m_grid(grid)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt(option);
        // The selection is not painted: only the highlighted row is coloured.
        opt.state &= ~(QStyle::State_HasFocus | QStyle::State_Selected);
        if (index.row() + 1 == m_grid->m_selectedRow)
            painter->fillRect(opt.rect, QColor::fromRgb(HighlightColour));
        if (m_grid->rowTextColour) {
            if (const std::optional<QColor> colour = m_grid->rowTextColour(index.row()))
                opt.palette.setColor(QPalette::Text, *colour);
        }
        QStyledItemDelegate::paint(painter, opt, index);
    }

private:
    StationGrid *m_grid;
};

StationGrid::StationGrid(QWidget *parent)
    : QTableView(parent)
{
    setItemDelegate(new Delegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setSortingEnabled(false); // title clicks sort through the station table
    setWordWrap(false);
    // Rows alternate by record number: odd ones white, even ones the menu colour.
    setAlternatingRowColors(true);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setStretchLastSection(false);

    QFont titleFont = horizontalHeader()->font();
    titleFont.setFamilies({QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei"),
                           QStringLiteral("WenQuanYi Micro Hei"), titleFont.family()});
    horizontalHeader()->setFont(titleFont);
    // The model's size hints give widths only: the title row gets its own height.
    horizontalHeader()->setFixedHeight(QFontMetrics(titleFont).height() + 8);

    // The selection keeps the row's own colours: only the highlighted row is coloured.
    QPalette pal = palette();
    pal.setColor(QPalette::Highlight, pal.color(QPalette::Base));
    pal.setColor(QPalette::HighlightedText, pal.color(QPalette::Text));
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Base));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Text));
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::AlternateBase, QColor(240, 240, 240));
    setPalette(pal);
}

void StationGrid::resetSelectedRow()
{
    m_selectedRow = -1;
    viewport()->update();
}

void StationGrid::wheelEvent(QWheelEvent *event)
{
    // One notch (120 units) is one line, like one click on a scroll bar arrow.
    m_wheelRemainder += event->angleDelta().y();
    while (m_wheelRemainder >= 120) {
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        m_wheelRemainder -= 120;
    }
    while (m_wheelRemainder <= -120) {
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        m_wheelRemainder += 120;
    }
    event->accept();
}

void StationGrid::keyPressEvent(QKeyEvent *event)
{
    if (event->modifiers() & Qt::ShiftModifier)
        Q_EMIT shiftKeyPressed();
    if (event->key() == Qt::Key_Delete && (event->modifiers() & Qt::ControlModifier)) {
        event->accept(); // the grid never deletes a record
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        Q_EMIT playRequested();
        return;
    }
    QTableView::keyPressEvent(event);
}

void StationGrid::mousePressEvent(QMouseEvent *event)
{
    QTableView::mousePressEvent(event);
    if (event->button() == Qt::RightButton)
        Q_EMIT rightButtonPressed();
    if (event->button() == Qt::LeftButton && currentIndex().isValid()) {
        m_selectedRow = currentIndex().row() + 1;
        viewport()->update();
    }
}

void StationGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTableView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid())
        Q_EMIT playRequested();
}

void StationGrid::paintEvent(QPaintEvent *event)
{
    // After a reset the first row drawn (the top visible row) becomes the highlighted one.
    if (m_selectedRow == -1 && model() && model()->rowCount() > 0) {
        const int top = rowAt(0);
        m_selectedRow = (top < 0 ? 0 : top) + 1;
    }
    QTableView::paintEvent(event);
}

} // namespace kes
