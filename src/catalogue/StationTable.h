#pragma once

#include "catalogue/FilterExpression.h"
#include "catalogue/Station.h"

#include <QCollator>
#include <QHash>
#include <QObject>

#include <memory>
#include <utility>
#include <vector>

namespace kes {

// The in-memory station table: all rows (data order = file order), one view
// over them (filter + sort) and a row cursor on that view, like a client
// dataset. The station table of the main window, the plan runner's copy, the
// listen-to-TV snapshot and temporary tables for imports are all instances.
//
// View: the rows matching the filter (all rows when filtering is off or the
// filter text is empty), ordered ascending by the sort field (stable: equal
// keys keep data order; no sort field = data order). Texts sort as on a Chinese
// desktop: texts beginning with Latin letters, digits or signs first (letters
// alphabetically whatever their case), then those beginning with Chinese
// characters in pinyin order; a null text sorts as the empty text, null
// date-times and integers first.
//
// Cursor: record numbers count the view's rows from 1; recNo() is 0 when the
// view is empty. Reading a field of the current row during an edit reads the
// edit buffer. Moving the cursor, changing the view or saving posts a pending
// edit first. After a post the view follows the row: it leaves the view when it
// no longer matches the filter and moves when its sort key changed.
//
// Signals: viewAboutToBeReset()/viewReset() bracket every change of the view's
// rows or their order; rowChanged(viewRow) reports a posted row that stayed in
// place; currentChanged(recNo) reports that the current row moved or changed.
// Between disableControls() and enableControls() no signals come except one
// viewAboutToBeReset() at the start and viewReset() + currentChanged() at the end.
//
// Typical use:
//   table.load(Paths::userFile("rd.cds"));             // false: errorString()
//   table.setCaseInsensitive(true);
//   if (!table.setFilter(filterText)) return;          // the view stays as it was
//   table.setFiltered(true);
//   if (table.locate(name)) table.markAndSave();       // 自定义1 := 今日收听, commit
//   for (table.first(); !table.eof(); table.next()) { table.setText(...); }  // moving posts
//   table.commitAndReload();
class StationTable : public QObject {
    Q_OBJECT
public:
    enum class State {
        Browse,
        Edit,
        Insert
    };

    explicit StationTable(QObject *parent = nullptr);
    ~StationTable() override;

    // --- the file ---------------------------------------------------------------
    // Loads a station-table file: replaces every row, remembers the file name,
    // keeps filter, filtering, case option and sort, and goes to the first row.
    // On failure the table is unchanged and errorString() says why.
    bool load(const QString &path);
    // Writes all rows to path atomically (posts a pending edit first).
    bool saveAs(const QString &path);
    QString fileName() const { return m_fileName; }
    void setFileName(const QString &path) { m_fileName = path; }
    // Post the pending edit, then save the whole table to fileName().
    bool commit();
    // Commit, then load the file again; filter and sort stay set.
    bool commitAndReload();
    QString errorString() const { return m_error; }

    // --- all rows ---------------------------------------------------------------
    const std::vector<Station> &rows() const { return m_rows; }
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    // Each row's Station::nameHash(), in rows() order: a pass over many
    // names reads these few bytes instead of every row and its name.
    const std::vector<std::size_t> &nameHashes() const { return m_nameHashes; }
    // Replaces every row (a pending edit is cancelled); goes to the first row.
    void setRows(std::vector<Station> rows);
    // A full copy of another table's rows (its pending edit is not included).
    void copyDataFrom(const StationTable &other) { setRows(other.rows()); }
    // Adds rows after the existing ones, as they are.
    void appendRows(const std::vector<Station> &rows);
    // Replaces some rows (by index into rows()) and adds others after the
    // existing ones in one step: the view is rebuilt once, the cursor stays on
    // its row. For merges into large tables, where a full copy would cost more
    // than the change.
    void updateRows(std::vector<std::pair<int, Station>> replaced, std::vector<Station> added);

    // --- the view ---------------------------------------------------------------
    // Sets the filter text; a text that does not parse leaves the table as it
    // was and returns false (errorString() has the reason). The view is rebuilt
    // (when filtering is on) and the cursor goes to the first row.
    bool setFilter(const QString &text);
    QString filter() const { return m_filterText; }
    void setFiltered(bool on);
    bool isFiltered() const { return m_filtered; }
    // Texts compared without regard to case (Unicode case folding).
    void setCaseInsensitive(bool on);
    bool isCaseInsensitive() const { return m_caseInsensitive; }
    // Orders the view by one field (by name); an empty name restores data
    // order. The cursor stays on its row. False for an unknown field name.
    bool setSortField(const QString &name);
    QString sortField() const;

    int count() const { return static_cast<int>(m_view.size()); }
    bool isEmpty() const { return m_view.empty(); }
    // The row shown at view position viewRow (0-based), as last posted.
    const Station &viewRow(int viewRow) const { return m_rows[m_view[viewRow]]; }
    // Index into rows() of view position viewRow.
    int dataIndex(int viewRow) const { return m_view[viewRow]; }

    // --- the cursor -------------------------------------------------------------
    int recNo() const { return m_current + 1; }
    int currentViewRow() const { return m_current; } // -1 when the view is empty
    bool setRecNo(int recNo);                        // false (cursor unchanged) when out of range
    void first();
    void last();
    bool next();              // false at the last row: eof() is then true
    bool prior();             // false at the first row: bof() is then true
    int moveBy(int distance); // returns the distance actually moved
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    // Moves to the first view row whose 电台名称 equals name exactly; the cursor
    // stays where it is when there is none.
    bool locate(const QString &name);

    // --- fields of the current row ---------------------------------------------
    // The current row (the edit buffer during an edit); an empty row when the
    // view is empty.
    const Station &current() const;
    QVariant value(Field field) const { return current().value(field); }
    QString text(Field field) const;
    // Writing a field starts an edit of the current row when none is pending;
    // false when there is no current row or the value does not fit the field.
    bool setValue(Field field, const QVariant &value);
    bool setText(Field field, const QString &text);
    bool setNull(Field field);
    // By field name (the names of the file and the filter language).
    QVariant value(const QString &fieldName) const;
    bool setValue(const QString &fieldName, const QVariant &value);

    // --- editing ----------------------------------------------------------------
    State state() const { return m_state; }
    bool edit();   // false when the view is empty
    void append(); // a new, all-null row in the edit buffer; added by post()
    void post();
    void cancel();
    bool deleteCurrent(); // false when the view is empty
    // The mark every play sets: 自定义1 := 今日收听, then commit.
    bool markAndSave();

    // --- batches ----------------------------------------------------------------
    // Like a dataset's DisableControls/EnableControls; calls nest.
    void disableControls();
    void enableControls();

Q_SIGNALS:
    void viewAboutToBeReset();
    void viewReset();
    void rowChanged(int viewRow);
    void currentChanged(int recNo);

private:
    class RowSource;
    class ViewChange;

    void rebuildView(bool keepCurrentRow);
    bool matchesFilter(int row) const;
    bool lessInView(int a, int b) const;
    void placeRow(int row, bool isNew, bool nameChanged);
    void moveTo(int viewRow);
    void setCurrent(int viewRow);
    void beginViewChange();
    void endViewChange();
    void notifyCurrent();

    // Caches over all rows, kept in step with m_rows.
    void prepareFilterCaches();
    void prepareSortKeys();
    void clearCaches();
    void hashNames();
    void refreshCaches(int row, bool added);
    void eraseCaches(int row);
    QString filterText(int row, Field field) const;

    std::vector<Station> m_rows;
    std::vector<std::size_t> m_nameHashes; // kept with m_rows, always complete
    std::vector<int> m_view;               // indexes into m_rows, in view order
    int m_current = -1;                    // view position
    bool m_bof = true;
    bool m_eof = true;

    QString m_filterText;
    FilterExpression m_filter;
    bool m_filtered = false;
    bool m_caseInsensitive = false;
    int m_sortField = -1;

    State m_state = State::Browse;
    Station m_buffer;
    int m_editRow = -1; // data index of the row being edited

    QString m_fileName;
    QString m_error;
    int m_controlsDisabled = 0;
    bool m_viewChanging = false;

    // Filter texts: case-folded (and, for date-time and integer fields, the
    // text form) per field, built on first use; empty vector = not built.
    std::array<std::vector<QString>, kFieldCount> m_foldedTexts;
    std::array<std::vector<QString>, kFieldCount> m_plainTexts; // date-time/integer fields only
    std::bitset<kFieldCount> m_foldedBuilt;
    std::bitset<kFieldCount> m_plainBuilt;
    std::vector<QCollatorSortKey> m_sortKeys; // for a text sort field
    std::vector<quint8> m_sortGroups;         // 1 for texts that begin with Han
    bool m_sortKeysValid = false;
    std::unique_ptr<QCollator> m_collator;
    mutable QHash<QString, int> m_nameIndex; // 电台名称 → first view position
    mutable bool m_nameIndexValid = false;
};

} // namespace kes
