#pragma once

#include "catalogue/Station.h"

#include <QAbstractTableModel>
#include <QPointer>

namespace kes {

class StationTable;

// Read-only table model over a StationTable's current view for the grids.
// Each grid names its columns by field; titles are the field names. It follows
// the table: a model reset when the view's rows change, dataChanged when a
// posted row stays in place.
class StationTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        Field field;
        int width = 70; // pixels, a hint for the grid
        Qt::Alignment alignment = Qt::AlignCenter;
        QString timeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss"); // date-time fields
    };

    // The station grid: 电台名称 263, 电台国家 90, 电台类别 70, 语言类型 70, all centred.
    static QList<Column> stationGridColumns();

    StationTableModel(StationTable *table, QList<Column> columns, QObject *parent = nullptr);

    const QList<Column> &columns() const { return m_columns; }
    void setColumns(QList<Column> columns);
    // Shows date-time fields of a column in another format (e.g. "hh:mm:ss").
    void setTimeFormat(Field field, const QString &format);
    int columnWidth(int column) const { return m_columns.value(column).width; }
    StationTable *table() const { return m_table; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QString displayText(const Station &station, const Column &column) const;

    QPointer<StationTable> m_table;
    QList<Column> m_columns;
    bool m_resetting = false;
};

} // namespace kes
