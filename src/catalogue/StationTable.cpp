/*
 * Keeps the loaded station rows, a view of row indices filtered and sorted over them, a cursor
 * into the view and a one-row edit buffer, and reports view and cursor changes by signal. Rows
 * come from and go to CdsFormat. Cursor moves, filter and sort changes and saves first call post,
 * which writes the buffer back, refreshes the caches for that row and places it in the view.
 * Filtering reads row texts through RowSource from per-field caches built lazily for the fields
 * the filter uses, and text sorting uses collator keys built once per sort field. Every built
 * cache is indexed by data row and kept as long as m_rows.
 */
#include "catalogue/StationTable.h"

#include "catalogue/CdsFormat.h"

#include <algorithm>
#include <numeric>

namespace kes {

namespace {

bool isTextField(Field field)
{
    return fieldDef(field).type == FieldType::Text;
}

// The Chinese collation puts Han before Latin; like the Windows sort order the
// grid puts texts beginning with a Han character after all others.
quint8 sortGroup(const QString &text)
{
    if (text.isEmpty())
        return 0;
    // A surrogate pair is read as one code point, so a Han character outside the BMP also lands in
    // group 1; an empty text is group 0.
    const char32_t first = text.at(0).isHighSurrogate() && text.size() > 1
                               ? QChar::surrogateToUcs4(text.at(0), text.at(1))
                               : text.at(0).unicode();
    return QChar::script(first) == QChar::Script_Han ? 1 : 0;
}

template <typename T>
int compareOptional(const std::optional<T> &a, const std::optional<T> &b)
{
    if (!a || !b)
        return int(bool(a)) - int(bool(b)); // null first
    // Needs only operator<.
    return *a < *b ? -1 : (*b < *a ? 1 : 0);
}

} // namespace

// Hands the filter the texts of one row: stored texts, or the folded cache.
class StationTable::RowSource : public FilterRow {
public:
    RowSource(const StationTable &table, bool folded)
        : m_table(table)
        , m_folded(folded)
    {
    }
    // Set by the caller before each matches call, so one RowSource serves every row of a pass.
    int row = 0;

    QStringView text(Field field) const override
    {
        const int f = fieldIndex(field);
        // In case-insensitive mode every field, texts included, comes from the folded cache.
        // Otherwise texts are read from the rows directly, and only the other fields need the
        // plain cache of their formatted texts.
        if (m_folded)
            return m_table.m_foldedTexts[f][row];
        if (isTextField(field))
            return m_table.m_rows[row].text(field);
        return m_table.m_plainTexts[f][row];
    }

private:
    const StationTable &m_table;
    bool m_folded;
};

StationTable::StationTable(QObject *parent)
    : QObject(parent)
{
}

StationTable::~StationTable() = default;

// --- the file -----------------------------------------------------------------

bool StationTable::load(const QString &path)
{
    // On failure the rows and file name stay as they were; only m_error changes.
    CdsFormat::LoadResult result = CdsFormat::load(path);
    if (!result.ok) {
        m_error = result.error;
        return false;
    }
    m_fileName = path;
    setRows(std::move(result.rows));
    return true;
}

bool StationTable::saveAs(const QString &path)
{
    // Posts any pending edit first, so it reaches the file; m_fileName is not changed.
    post();
    return CdsFormat::save(path, m_rows, &m_error);
}

bool StationTable::commit()
{
    post();
    if (m_fileName.isEmpty()) {
        m_error = QStringLiteral("电台表没有对应的文件");
        return false;
    }
    return CdsFormat::save(m_fileName, m_rows, &m_error);
}

bool StationTable::commitAndReload()
{
    // Reloads only after a successful save; the reload replaces all rows and resets the view.
    return commit() && load(m_fileName);
}

// --- all rows -----------------------------------------------------------------

void StationTable::setRows(std::vector<Station> rows)
{
    // An edit in progress is dropped, not posted, since the rows it refers to are replaced.
    m_state = State::Browse;
    m_editRow = -1;
    m_rows = std::move(rows);
    // Room to grow, as a loaded table has, so that rows added later (imports,
    // new stations) go in without moving the rows already there.
    if (m_rows.capacity() < CdsFormat::roomFor(m_rows.size()))
        m_rows.reserve(CdsFormat::roomFor(m_rows.size()));
    clearCaches();
    hashNames();
    // false: the cursor goes to the first view row.
    rebuildView(false);
}

void StationTable::appendRows(const std::vector<Station> &rows)
{
    post();
    m_rows.insert(m_rows.end(), rows.begin(), rows.end());
    // The caches are cleared rather than extended; they rebuild on the next filter or sort that
    // needs them.
    clearCaches();
    hashNames();
    rebuildView(true);
}

void StationTable::updateRows(std::vector<std::pair<int, Station>> replaced, std::vector<Station> added)
{
    post();
    // The caches follow the changed rows alone: rebuilding them would cost
    // as much as the whole table.
    for (auto &[row, station] : replaced) {
        // Indices in replaced are data rows, not view positions, and must be in range.
        m_rows[row] = std::move(station);
        refreshCaches(row, false);
    }
    // Reserved once with room to spare, so the pushes below do not reallocate row by row.
    if (m_rows.capacity() < m_rows.size() + added.size())
        m_rows.reserve(CdsFormat::roomFor(m_rows.size() + added.size()));
    for (Station &station : added) {
        m_rows.push_back(std::move(station));
        // added = true appends to each built cache, keeping them as long as m_rows.
        refreshCaches(rowCount() - 1, true);
    }
    rebuildView(true);
}

// --- the view -----------------------------------------------------------------

bool StationTable::setFilter(const QString &text)
{
    // The text is parsed before anything changes, so a syntax error leaves the filter, the view
    // and any edit as they were and only sets m_error.
    FilterExpression parsed;
    try {
        parsed = FilterExpression::parse(text);
    } catch (const FilterSyntaxError &error) {
        m_error = error.message();
        return false;
    }
    post();
    m_filterText = text;
    m_filter = std::move(parsed);
    // With filtering off the filter is only stored; setFiltered(true) applies it later.
    if (m_filtered)
        rebuildView(false);
    return true;
}

void StationTable::setFiltered(bool on)
{
    if (on == m_filtered)
        return;
    post();
    m_filtered = on;
    rebuildView(false);
}

void StationTable::setCaseInsensitive(bool on)
{
    if (on == m_caseInsensitive)
        return;
    post();
    m_caseInsensitive = on;
    // A filter matching all rows does not depend on case, so no rebuild is needed.
    if (m_filtered && !m_filter.matchesAll())
        rebuildView(false);
}

bool StationTable::setSortField(const QString &name)
{
    int field = -1;
    // An empty name turns sorting off, as field -1.
    if (!name.isEmpty()) {
        const std::optional<Field> found = fieldByName(name);
        if (!found) {
            m_error = QStringLiteral("字段“%1”不存在").arg(name);
            return false;
        }
        field = fieldIndex(*found);
    }
    post();
    // Keys are thrown away only when the field changes; re-sorting by the same field reuses them.
    if (field != m_sortField) {
        m_sortField = field;
        m_sortKeys.clear();
        m_sortGroups.clear();
        m_sortKeysValid = false;
    }
    rebuildView(true);
    return true;
}

QString StationTable::sortField() const
{
    return m_sortField < 0 ? QString() : fieldName(static_cast<Field>(m_sortField));
}

void StationTable::rebuildView(bool keepCurrentRow)
{
    // The data row under the cursor, read before m_view is cleared.
    const int currentRow = keepCurrentRow && m_current >= 0 ? m_view[m_current] : -1;
    beginViewChange();
    m_view.clear();
    if (m_filtered && !m_filter.matchesAll()) {
        // Builds only the caches that the filter's fields need and that are still missing.
        prepareFilterCaches();
        m_view.reserve(m_rows.size());
        RowSource source(*this, m_caseInsensitive);
        for (int row = 0; row < rowCount(); ++row) {
            source.row = row;
            if (m_filter.matches(source, m_caseInsensitive))
                m_view.push_back(row);
        }
    } else {
        m_view.resize(m_rows.size());
        std::iota(m_view.begin(), m_view.end(), 0);
    }
    if (m_sortField >= 0) {
        prepareSortKeys();
        // lessInView breaks ties on data row, so std::sort, though unstable, yields a fixed order.
        std::sort(m_view.begin(), m_view.end(), [this](int a, int b) { return lessInView(a, b); });
    }
    m_nameIndexValid = false;
    // Falls back to the first row, or -1 for an empty view, when the kept row is no longer in the
    // view.
    int position = m_view.empty() ? -1 : 0;
    if (currentRow >= 0) {
        const auto it = std::find(m_view.begin(), m_view.end(), currentRow);
        if (it != m_view.end())
            position = static_cast<int>(it - m_view.begin());
    }
    m_current = position;
    m_bof = true;
    // Both flags are reset as after first(); m_eof is set only for an empty view.
    m_eof = m_view.empty();
    endViewChange();
}

bool StationTable::matchesFilter(int row) const
{
    // With filtering off, or a match-all filter, no caches are needed.
    if (!m_filtered || m_filter.matchesAll())
        return true;
    RowSource source(*this, m_caseInsensitive);
    source.row = row;
    return m_filter.matches(source, m_caseInsensitive);
}

// Total order of the view: sort key, then data order (so sorting is stable).
bool StationTable::lessInView(int a, int b) const
{
    if (m_sortField >= 0) {
        const Field field = static_cast<Field>(m_sortField);
        int order = 0;
        switch (fieldDef(field).type) {
        case FieldType::Text:
            // The group decides first, so a Han-led text follows any other: groups 1 and 0 give
            // order 1 and row a sorts after b whatever the keys.
            order = m_sortGroups[a] - m_sortGroups[b];
            if (order == 0)
                order = m_sortKeys[a].compare(m_sortKeys[b]);
            break;
        case FieldType::DateTime: order = compareOptional(m_rows[a].dateTime(field), m_rows[b].dateTime(field)); break;
        case FieldType::Int32: order = compareOptional(m_rows[a].interval(), m_rows[b].interval()); break;
        }
        if (order != 0)
            return order < 0;
    }
    // Ties, and every pair in an unsorted view, fall back to data order.
    return a < b;
}

// After a post: keep the row where it is when it still belongs there,
// otherwise take it out of the view or move it to its sorted place.
void StationTable::placeRow(int row, bool isNew, bool nameChanged)
{
    // Assumes that for an existing row m_current is still its view position, as left since edit,
    // because post runs before any cursor move.
    const bool belongs = matchesFilter(row);
    if (!isNew) {
        const int position = m_current;
        const int last = count() - 1;
        // Checks only the neighbours. In view [4,7,9] with row 7 at position 1, the row stays put
        // while 4 < 7 < 9 still holds under lessInView.
        const bool inOrder = (position == 0 || lessInView(m_view[position - 1], row))
                             && (position == last || lessInView(row, m_view[position + 1]));
        if (belongs && inOrder) {
            if (nameChanged)
                m_nameIndexValid = false;
            // A change that leaves the row in place needs no view reset, only a row signal.
            if (!m_controlsDisabled)
                Q_EMIT rowChanged(position);
            notifyCurrent();
            return;
        }
        beginViewChange();
        m_view.erase(m_view.begin() + position);
        // The cursor is clamped after the erase; if the row still belongs, it is reinserted below.
        m_current = std::min(position, count() - 1);
    } else {
        if (!belongs) {
            notifyCurrent();
            return;
        }
        beginViewChange();
    }
    if (belongs) {
        // lower_bound works because the view is always ordered by lessInView: an unsorted view is
        // in ascending row order, so a new row, having the largest index, lands at the end.
        const auto at
            = std::lower_bound(m_view.begin(), m_view.end(), row, [this](int a, int b) { return lessInView(a, b); });
        m_current = static_cast<int>(m_view.insert(at, row) - m_view.begin());
    }
    // Rows added at the end of the view (an unsorted view) leave the name index
    // valid, so imports that locate and append by turns stay linear.
    if (isNew && m_nameIndexValid && m_current == count() - 1) {
        const QString &name = m_rows[row].text(Field::Name);
        // An existing entry is kept, so a duplicate name maps to its first position, as in
        // locate's rebuild.
        if (!m_nameIndex.contains(name))
            m_nameIndex.insert(name, m_current);
    } else {
        m_nameIndexValid = false;
    }
    endViewChange();
}

// --- the cursor ---------------------------------------------------------------

void StationTable::setCurrent(int viewRow)
{
    // No signal when the cursor does not move; callers set m_bof and m_eof before calling.
    if (viewRow == m_current)
        return;
    m_current = viewRow;
    notifyCurrent();
}

bool StationTable::setRecNo(int recNo)
{
    post();
    // recNo is 1-based, 1..count(). An out-of-range value leaves the cursor and flags alone,
    // although the post above has already run.
    if (recNo < 1 || recNo > count())
        return false;
    m_bof = m_eof = false;
    setCurrent(recNo - 1);
    return true;
}

void StationTable::first()
{
    post();
    m_bof = true;
    m_eof = m_view.empty();
    setCurrent(m_view.empty() ? -1 : 0);
}

void StationTable::last()
{
    post();
    m_eof = true;
    m_bof = m_view.empty();
    // count() - 1 is -1 for an empty view, so the cursor becomes -1.
    setCurrent(count() - 1);
}

bool StationTable::next()
{
    // true only when a full step was taken; at the last row it returns false and sets m_eof.
    return moveBy(1) == 1;
}

bool StationTable::prior()
{
    return moveBy(-1) == -1;
}

int StationTable::moveBy(int distance)
{
    post();
    if (m_view.empty()) {
        m_bof = m_eof = true;
        return 0;
    }
    // Computed in 64 bits so a large distance cannot overflow. With the cursor at 2 of 5 rows and
    // distance 10: wanted 12, target 4, m_eof set, and 2 is returned.
    const qint64 wanted = qint64(m_current) + distance;
    const int target = static_cast<int>(std::clamp<qint64>(wanted, 0, count() - 1));
    m_bof = wanted < 0;
    m_eof = wanted > count() - 1;
    const int moved = target - m_current;
    setCurrent(target);
    return moved;
}

bool StationTable::locate(const QString &name)
{
    post();
    // Built lazily over the view, not the data, mapping each name to its view position; any view
    // change marks it invalid.
    if (!m_nameIndexValid) {
        m_nameIndex.clear();
        m_nameIndex.reserve(count());
        for (int position = count() - 1; position >= 0; --position) // the first one wins
            m_nameIndex.insert(viewRow(position).text(Field::Name), position);
        m_nameIndexValid = true;
    }
    const auto it = m_nameIndex.constFind(name);
    if (it == m_nameIndex.constEnd())
        return false;
    m_bof = m_eof = false;
    setCurrent(*it);
    return true;
}

// --- fields of the current row ------------------------------------------------

const Station &StationTable::current() const
{
    // Returned when there is no current row, so callers always get a reference; all its fields are
    // null.
    static const Station empty;
    // While editing or inserting, reads come from the buffer, so they show values that are not yet
    // posted.
    if (m_state != State::Browse)
        return m_buffer;
    return m_current < 0 ? empty : m_rows[m_view[m_current]];
}

QString StationTable::text(Field field) const
{
    if (isTextField(field))
        return current().text(field);
    const QVariant value = current().value(field);
    if (!value.isValid())
        return QString();
    if (fieldDef(field).type == FieldType::DateTime)
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return value.toString();
}

bool StationTable::setValue(Field field, const QVariant &value)
{
    // The first change to a browsed row starts an edit implicitly; this fails when there is no
    // current row.
    if (m_state == State::Browse && !edit())
        return false;
    // On failure the buffer keeps its old value, but the edit state stays entered.
    if (!m_buffer.setValue(field, value)) {
        m_error = QStringLiteral("值不适合字段“%1”").arg(fieldName(field));
        return false;
    }
    return true;
}

bool StationTable::setText(Field field, const QString &text)
{
    // Non-text fields get the string through QVariant conversion in setValue.
    if (!isTextField(field))
        return setValue(field, text);
    if (m_state == State::Browse && !edit())
        return false;
    m_buffer.setText(field, text);
    return true;
}

bool StationTable::setNull(Field field)
{
    return setValue(field, QVariant());
}

QVariant StationTable::value(const QString &name) const
{
    const std::optional<Field> field = fieldByName(name);
    return field ? value(*field) : QVariant();
}

bool StationTable::setValue(const QString &name, const QVariant &value)
{
    const std::optional<Field> field = fieldByName(name);
    if (!field) {
        m_error = QStringLiteral("字段“%1”不存在").arg(name);
        return false;
    }
    return setValue(*field, value);
}

// --- editing ------------------------------------------------------------------

bool StationTable::edit()
{
    // Already editing or inserting: the buffer and its changes are kept.
    if (m_state != State::Browse)
        return true;
    if (m_current < 0) {
        m_error = QStringLiteral("当前没有记录");
        return false;
    }
    m_editRow = m_view[m_current];
    // A copy: the stored row stays as it was until post, and cancel leaves it untouched.
    m_buffer = m_rows[m_editRow];
    m_state = State::Edit;
    return true;
}

void StationTable::append()
{
    // A pending edit is posted before the buffer is replaced by an all-null row.
    post();
    m_buffer = Station();
    m_editRow = -1;
    m_state = State::Insert;
    notifyCurrent();
}

void StationTable::post()
{
    if (m_state == State::Browse)
        return;
    const bool isNew = m_state == State::Insert;
    // State goes back to Browse before placeRow, whose signals make listeners read current() from
    // the rows, not from the buffer.
    m_state = State::Browse;
    int row = m_editRow;
    // Compared before the buffer moves into the row; a new row always counts as renamed.
    const bool nameChanged = isNew || m_rows[row].text(Field::Name) != m_buffer.text(Field::Name);
    if (isNew) {
        m_rows.push_back(std::move(m_buffer));
        row = rowCount() - 1;
    } else {
        m_rows[row] = std::move(m_buffer);
    }
    m_buffer = Station();
    m_editRow = -1;
    // Caches first, because placeRow's filter and sort tests read them for this row.
    refreshCaches(row, isNew);
    placeRow(row, isNew, nameChanged);
}

void StationTable::cancel()
{
    if (m_state == State::Browse)
        return;
    m_state = State::Browse;
    m_buffer = Station();
    m_editRow = -1;
    notifyCurrent();
}

bool StationTable::deleteCurrent()
{
    // An edit that is not yet posted is dropped, not saved, before deleting.
    cancel();
    if (m_current < 0) {
        m_error = QStringLiteral("当前没有记录");
        return false;
    }
    const int row = m_view[m_current];
    beginViewChange();
    m_rows.erase(m_rows.begin() + row);
    eraseCaches(row);
    m_view.erase(m_view.begin() + m_current);
    // Data rows after the erased one shift down by one. View [5,3,8] with the cursor on row 3
    // becomes [5,8], then [4,7].
    for (int &index : m_view) {
        if (index > row)
            --index;
    }
    // The cursor keeps its position, now on the following row, or moves to the last row.
    m_current = std::min(m_current, count() - 1);
    m_eof = m_view.empty();
    m_nameIndexValid = false;
    endViewChange();
    return true;
}

bool StationTable::markAndSave()
{
    // setText starts an edit and commit posts it and saves, so nothing is saved when there is no
    // current row.
    return setText(Field::Custom1, Vocab::kListenedToday) && commit();
}

// --- signals ------------------------------------------------------------------

void StationTable::disableControls()
{
    // The counter nests: only the first disable sends viewAboutToBeReset.
    if (m_controlsDisabled++ == 0)
        Q_EMIT viewAboutToBeReset();
}

void StationTable::enableControls()
{
    // An unmatched enable is ignored; only the one that brings the count back to zero sends the
    // reset and the cursor signal.
    if (m_controlsDisabled == 0 || --m_controlsDisabled > 0)
        return;
    Q_EMIT viewReset();
    Q_EMIT currentChanged(recNo());
}

void StationTable::beginViewChange()
{
    if (!m_controlsDisabled)
        Q_EMIT viewAboutToBeReset();
}

void StationTable::endViewChange()
{
    if (!m_controlsDisabled) {
        Q_EMIT viewReset();
        Q_EMIT currentChanged(recNo());
    }
}

void StationTable::notifyCurrent()
{
    if (!m_controlsDisabled)
        Q_EMIT currentChanged(recNo());
}

// --- caches -------------------------------------------------------------------

QString StationTable::filterText(int row, Field field) const
{
    const Station &station = m_rows[row];
    // For filtering, a null field becomes an empty text, the same as an empty text.
    if (station.isNull(field))
        return QString();
    switch (fieldDef(field).type) {
    case FieldType::Text: return station.text(field);
    case FieldType::DateTime:
        return station.dateTime(field)->toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case FieldType::Int32: return QString::number(*station.interval());
    }
    return QString();
}

void StationTable::prepareFilterCaches()
{
    const size_t rows = m_rows.size();
    for (int f = 0; f < kFieldCount; ++f) {
        // fields() marks the fields the filter refers to; the others get no cache.
        if (!m_filter.fields().test(f))
            continue;
        const Field field = static_cast<Field>(f);
        // Text fields need no plain cache: RowSource reads them from the rows.
        if (!isTextField(field) && !m_plainBuilt.test(f)) {
            m_plainTexts[f].resize(rows);
            for (size_t row = 0; row < rows; ++row)
                m_plainTexts[f][row] = filterText(int(row), field);
            m_plainBuilt.set(f);
        }
        // Folded caches are built only by a case-insensitive rebuild and use toCaseFolded rather
        // than lower-casing.
        if (m_caseInsensitive && !m_foldedBuilt.test(f)) {
            m_foldedTexts[f].resize(rows);
            for (size_t row = 0; row < rows; ++row)
                m_foldedTexts[f][row] = filterText(int(row), field).toCaseFolded();
            m_foldedBuilt.set(f);
        }
    }
}

void StationTable::prepareSortKeys()
{
    const Field field = static_cast<Field>(m_sortField);
    // Date-time and interval sorts compare row values directly and need no keys.
    if (m_sortKeysValid || !isTextField(field))
        return;
    if (!m_collator)
        m_collator = std::make_unique<QCollator>(QLocale(QLocale::Chinese, QLocale::China));
    m_sortKeys.clear();
    m_sortKeys.reserve(m_rows.size());
    m_sortGroups.clear();
    m_sortGroups.reserve(m_rows.size());
    for (const Station &station : m_rows) {
        m_sortKeys.push_back(m_collator->sortKey(station.text(field)));
        m_sortGroups.push_back(sortGroup(station.text(field)));
    }
    m_sortKeysValid = true;
}

void StationTable::clearCaches()
{
    for (auto &cache : m_foldedTexts)
        cache.clear();
    for (auto &cache : m_plainTexts)
        cache.clear();
    m_foldedBuilt.reset();
    m_plainBuilt.reset();
    m_sortKeys.clear();
    m_sortGroups.clear();
    m_sortKeysValid = false;
    m_nameIndexValid = false;
}

void StationTable::hashNames()
{
    m_nameHashes.clear();
    // Reserved to the rows' capacity so appends through refreshCaches do not reallocate while
    // m_rows still has room.
    m_nameHashes.reserve(m_rows.capacity());
    for (const Station &station : m_rows)
        m_nameHashes.push_back(station.nameHash());
}

// Brings the complete caches up to date for one changed or added row.
void StationTable::refreshCaches(int row, bool added)
{
    // added must mean the row was just pushed onto the end of m_rows, so each cache grows by one
    // in step with it.
    if (added)
        m_nameHashes.push_back(m_rows[row].nameHash());
    else
        m_nameHashes[row] = m_rows[row].nameHash();
    auto update = [&](std::vector<QString> &cache, QString value) {
        if (added)
            cache.push_back(std::move(value));
        else
            cache[row] = std::move(value);
    };
    for (int f = 0; f < kFieldCount; ++f) {
        const Field field = static_cast<Field>(f);
        if (m_plainBuilt.test(f))
            update(m_plainTexts[f], filterText(row, field));
        if (m_foldedBuilt.test(f))
            update(m_foldedTexts[f], filterText(row, field).toCaseFolded());
    }
    // m_sortKeysValid implies a text sort field, since prepareSortKeys sets it only for one.
    if (m_sortKeysValid) {
        const QString &text = m_rows[row].text(static_cast<Field>(m_sortField));
        QCollatorSortKey key = m_collator->sortKey(text);
        if (added) {
            m_sortKeys.push_back(std::move(key));
            m_sortGroups.push_back(sortGroup(text));
        } else {
            m_sortKeys[row] = std::move(key);
            m_sortGroups[row] = sortGroup(text);
        }
    }
}

void StationTable::eraseCaches(int row)
{
    // Each existing cache loses the same entry as m_rows, keeping indices aligned.
    m_nameHashes.erase(m_nameHashes.begin() + row);
    for (int f = 0; f < kFieldCount; ++f) {
        if (m_plainBuilt.test(f))
            m_plainTexts[f].erase(m_plainTexts[f].begin() + row);
        if (m_foldedBuilt.test(f))
            m_foldedTexts[f].erase(m_foldedTexts[f].begin() + row);
    }
    if (m_sortKeysValid) {
        m_sortKeys.erase(m_sortKeys.begin() + row);
        m_sortGroups.erase(m_sortGroups.begin() + row);
    }
}

} // namespace kes
