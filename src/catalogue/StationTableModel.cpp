/*
 * Presents a StationTable's current view as a read-only Qt table model, one model row per view
 * position and one column per entry of the column list. The table's viewAboutToBeReset/viewReset
 * pair becomes a single beginResetModel/endResetModel pair, and rowCount reports no rows while
 * that reset is open. A rowChanged signal becomes dataChanged across the whole row. Cells get
 * their text from the field type, using each column's own date-time format.
 */
#include "catalogue/StationTableModel.h"

#include "catalogue/StationTable.h"

#include <QSize>

namespace kes {

QList<StationTableModel::Column> StationTableModel::stationGridColumns()
{
    return {
        {Field::Name, 263},
        {Field::Country, 90},
        {Field::Category, 70},
        {Field::Language, 70},
    };
}

StationTableModel::StationTableModel(StationTable *table, QList<Column> columns, QObject *parent)
    : QAbstractTableModel(parent)
    , m_table(table)
    , m_columns(std::move(columns))
{
    // m_resetting keeps a second viewAboutToBeReset from opening a nested reset before the first
    // is closed, since Qt needs begin/end calls to pair.
    connect(table, &StationTable::viewAboutToBeReset, this, [this] {
        if (!m_resetting) {
            m_resetting = true;
            beginResetModel();
        }
    });
    // Ends only a reset this model began, so an unmatched viewReset never reaches endResetModel.
    connect(table, &StationTable::viewReset, this, [this] {
        if (m_resetting) {
            m_resetting = false;
            endResetModel();
        }
    });
    // With no columns, columnCount() - 1 would be -1 and yield an invalid index, so no signal is
    // sent.
    connect(table, &StationTable::rowChanged, this, [this](int viewRow) {
        if (!m_columns.isEmpty())
            Q_EMIT dataChanged(index(viewRow, 0), index(viewRow, columnCount() - 1));
    });
}

void StationTableModel::setColumns(QList<Column> columns)
{
    // Changing the column list can change the column count, so the whole model is reset.
    beginResetModel();
    m_columns = std::move(columns);
    endResetModel();
}

void StationTableModel::setTimeFormat(Field field, const QString &format)
{
    // Every column that shows this field is updated, and dataChanged covers only that column's
    // rows; nothing is emitted when there are no rows.
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].field == field) {
            m_columns[i].timeFormat = format;
            if (rowCount() > 0)
                Q_EMIT dataChanged(index(0, i), index(rowCount() - 1, i));
        }
    }
}

int StationTableModel::rowCount(const QModelIndex &parent) const
{
    // A null m_table (the QPointer clears when the table is destroyed) or an open reset gives an
    // empty model.
    if (parent.isValid() || !m_table || m_resetting)
        return 0;
    return m_table->count();
}

int StationTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant StationTableModel::data(const QModelIndex &index, int role) const
{
    // The row is checked against the table's current count, so viewRow() is never called past the
    // end of the view.
    if (!m_table || !index.isValid() || index.row() >= m_table->count() || index.column() >= m_columns.size())
        return QVariant();
    const Column &column = m_columns[index.column()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return displayText(m_table->viewRow(index.row()), column);
    // Vertical centring is added to the column's own horizontal alignment.
    case Qt::TextAlignmentRole: return QVariant::fromValue(column.alignment | Qt::AlignVCenter);
    default: return QVariant();
    }
}

QVariant StationTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    const Column &column = m_columns[section];
    switch (role) {
    case Qt::DisplayRole: return fieldName(column.field);
    case Qt::TextAlignmentRole: return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    // The column's width is given as the hint; -1 leaves the height to the view.
    case Qt::SizeHintRole: return QSize(column.width, -1);
    default: return QVariant();
    }
}

Qt::ItemFlags StationTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QString StationTableModel::displayText(const Station &station, const Column &column) const
{
    // Null fields show an empty cell, so the optional values read below are non-null.
    if (station.isNull(column.field))
        return QString();
    switch (fieldDef(column.field).type) {
    case FieldType::Text: return station.text(column.field);
    case FieldType::DateTime: return station.dateTime(column.field)->toDateTime().toString(column.timeFormat);
    case FieldType::Int32: return QString::number(*station.interval());
    }
    return QString();
}

} // namespace kes
