#include "collections/ImportByName.h"

#include "catalogue/CdsFormat.h"
#include "catalogue/FilterExpression.h"
#include "catalogue/StationTable.h"

#include <vector>

namespace kes {

namespace {

const QString kRtmpKind = QStringLiteral("rtmp | m3u8");

// The file's distinct names, each with its first file row and the row it
// finds, in an open-addressing table keyed by the hash every row keeps of
// its name: no allocation per name, and a view row's name is read only when
// its hash is one of the file's.
class FileNames {
public:
    struct Name {
        int firstFileRow = 0;
        int row = -1;      // an index into rows(), or tableRows + n for the n-th added row
        int replaced = -1; // position in changes.replaced
    };

    explicit FileNames(const std::vector<Station> &fileRows)
        : m_fileRows(fileRows)
    {
        std::size_t size = 16;
        while (size < 2 * fileRows.size())
            size *= 2;
        m_slots.assign(size, Slot{});
        m_mask = size - 1;
        m_names.reserve(fileRows.size());
        m_nameOf.reserve(fileRows.size());
        for (int i = 0; i < int(fileRows.size()); ++i) {
            const Station &row = fileRows[std::size_t(i)];
            Slot &slot = probe(row.nameHash(), row.text(Field::Name));
            if (slot.name < 0) {
                slot = Slot{row.nameHash(), int(m_names.size())};
                m_names.push_back(Name{i});
            }
            m_nameOf.push_back(slot.name);
        }
    }

    std::size_t count() const { return m_names.size(); }
    // The name of a file row.
    Name &of(int fileRow) { return m_names[std::size_t(m_nameOf[std::size_t(fileRow)])]; }
    // The file's name with this hash and text, or null.
    Name *find(std::size_t hash, const Station &row)
    {
        // Most rows of a large view: a slot that is empty or holds another hash.
        std::size_t at = hash & m_mask;
        while (m_slots[at].name >= 0 && m_slots[at].hash != hash)
            at = (at + 1) & m_mask;
        if (m_slots[at].name < 0)
            return nullptr;
        Slot &slot = probe(hash, row.text(Field::Name));
        return slot.name < 0 ? nullptr : &m_names[std::size_t(slot.name)];
    }

private:
    struct Slot {
        std::size_t hash = 0;
        int name = -1;
    };

    // The slot of this name, or the empty slot where it would go.
    Slot &probe(std::size_t hash, const QString &text)
    {
        std::size_t at = hash & m_mask;
        while (m_slots[at].name >= 0) {
            const Slot &slot = m_slots[at];
            if (slot.hash == hash && nameText(slot.name) == text)
                break;
            at = (at + 1) & m_mask;
        }
        return m_slots[at];
    }
    const QString &nameText(int name) const
    {
        return m_fileRows[std::size_t(m_names[std::size_t(name)].firstFileRow)].text(Field::Name);
    }

    const std::vector<Station> &m_fileRows;
    std::vector<Slot> m_slots;
    std::size_t m_mask = 0;
    std::vector<Name> m_names;
    std::vector<int> m_nameOf; // per file row
};

// The filter of the table's view, tested against rows that are not in the
// table yet (new rows join the view when they match it).
class ViewFilter {
public:
    explicit ViewFilter(const StationTable &table)
        : m_caseInsensitive(table.isCaseInsensitive())
    {
        if (!table.isFiltered())
            return;
        try {
            m_expression = FilterExpression::parse(table.filter());
        } catch (const FilterSyntaxError &) {
            // The table never holds a filter it could not parse.
        }
    }

    bool matches(const Station &row) const
    {
        if (m_expression.matchesAll())
            return true;
        Source source(row, m_caseInsensitive);
        return m_expression.matches(source, m_caseInsensitive);
    }

private:
    class Source : public FilterRow {
    public:
        Source(const Station &row, bool fold)
            : m_row(row)
            , m_fold(fold)
        {
        }
        QStringView text(Field field) const override
        {
            if (fieldDef(field).type != FieldType::Text) {
                m_scratch = m_row.value(field).toString();
            } else {
                m_scratch = m_row.text(field);
            }
            if (m_fold)
                m_scratch = m_scratch.toCaseFolded();
            return m_scratch;
        }

    private:
        const Station &m_row;
        bool m_fold;
        mutable QString m_scratch;
    };

    FilterExpression m_expression;
    bool m_caseInsensitive = false;
};

// True when the found-action surely leaves the row as it is (false may
// still change nothing: the merge then compares the changed copy).
bool leavesAsIs(const Station &row, const Station &fileRow, ImportByName::FoundAction action)
{
    using Action = ImportByName::FoundAction;
    if (action == Action::None)
        return true;
    if (row.isNull(Field::Favourite) || row.text(Field::Favourite) != Vocab::kFavouriteMark)
        return false;
    switch (action) {
    case Action::Favourite:
        return row.text(Field::StationKind) != kRtmpKind
               && !(row.text(Field::Category).isEmpty() && !fileRow.isNull(Field::Category));
    case Action::FavouriteOnly: return true;
    case Action::FavouriteAndGroup: return !(row.text(Field::Group).isEmpty() && !fileRow.isNull(Field::Group));
    case Action::None: break;
    }
    return true;
}

void applyFoundAction(Station &row, const Station &fileRow, ImportByName::FoundAction action)
{
    switch (action) {
    case ImportByName::FoundAction::None: return;
    case ImportByName::FoundAction::Favourite:
        row.setText(Field::Favourite, Vocab::kFavouriteMark);
        if (row.text(Field::StationKind) == kRtmpKind)
            row.setText(Field::StationKind, Vocab::kTvStation);
        if (row.text(Field::Category).isEmpty() && !fileRow.isNull(Field::Category))
            row.setText(Field::Category, fileRow.text(Field::Category));
        return;
    case ImportByName::FoundAction::FavouriteOnly: row.setText(Field::Favourite, Vocab::kFavouriteMark); return;
    case ImportByName::FoundAction::FavouriteAndGroup:
        row.setText(Field::Favourite, Vocab::kFavouriteMark);
        if (row.text(Field::Group).isEmpty() && !fileRow.isNull(Field::Group))
            row.setText(Field::Group, fileRow.text(Field::Group));
        return;
    }
}

Station newRow(const Station &fileRow, const ImportByName::Parameters &parameters)
{
    Station row;
    // As texts: every listed field is a text field, and a null one becomes empty.
    for (Field field : parameters.copied)
        row.setText(field, fileRow.text(field));
    if (parameters.markFavourite)
        row.setText(Field::Favourite, Vocab::kFavouriteMark);
    return row;
}

} // namespace

bool ImportByName::loadFile(const QString &path, std::vector<Station> *rows, QString *error)
{
    CdsFormat::LoadResult loaded = CdsFormat::load(path);
    if (!loaded.ok) {
        *error = loaded.error;
        return false;
    }
    // Another column layout still loads (fields by name); one without station
    // names is not a list of stations.
    const bool anyName = std::any_of(loaded.rows.begin(), loaded.rows.end(),
                                     [](const Station &row) { return !row.isNull(Field::Name); });
    if (!loaded.rows.empty() && !anyName) {
        *error = QStringLiteral("文件中没有电台名称，不是电台列表文件。");
        return false;
    }
    *rows = std::move(loaded.rows);
    return true;
}

ImportByName::Result ImportByName::run(StationTable &table, const QString &path, const Parameters &parameters)
{
    std::vector<Station> fileRows;
    Result result;
    if (!loadFile(path, &fileRows, &result.error))
        return result;
    return merge(table, fileRows, parameters);
}

ImportByName::Result ImportByName::merge(StationTable &table, const std::vector<Station> &fileRows,
                                         const Parameters &parameters)
{
    table.post();
    Result result;
    Changes merged = changes(table, fileRows, parameters, &result);
    if (merged.replaced.empty() && merged.added.empty()) {
        result.ok = true;
        return result;
    }
    table.updateRows(std::move(merged.replaced), std::move(merged.added));
    if (!table.commitAndReload()) {
        result.error = table.errorString();
        // Nothing merged stays behind: the table goes back to what its file holds.
        table.load(table.fileName());
        return result;
    }
    result.ok = true;
    return result;
}

ImportByName::Changes ImportByName::changes(const StationTable &table, const std::vector<Station> &fileRows,
                                            const Parameters &parameters, Result *result)
{
    result->loaded = true;
    result->fileRows = static_cast<int>(fileRows.size());
    const int tableRows = table.rowCount();

    // One pass over the view finds the first view row of every name; the
    // view is usually much larger than the file, so only the file is indexed.
    FileNames names(fileRows);
    std::size_t unresolved = names.count();
    const std::vector<std::size_t> &rowHashes = table.nameHashes();
    for (int i = 0; i < table.count() && unresolved > 0; ++i) {
        const int dataIndex = table.dataIndex(i);
        FileNames::Name *found = names.find(rowHashes[std::size_t(dataIndex)], table.rows()[std::size_t(dataIndex)]);
        if (found && found->row < 0) {
            found->row = dataIndex;
            --unresolved;
        }
    }

    const ViewFilter filter(table);
    Changes changes;
    changes.added.reserve(unresolved); // each name not found adds a row
    for (int i = 0; i < result->fileRows; ++i) {
        const Station &fileRow = fileRows[i];
        FileNames::Name &name = names.of(i);
        if (name.row < 0) {
            changes.added.push_back(newRow(fileRows[name.firstFileRow], parameters));
            ++result->added;
            // A new row in the view is found by the later rows of its name.
            if (filter.matches(changes.added.back()))
                name.row = tableRows + static_cast<int>(changes.added.size()) - 1;
            continue;
        }
        if (name.row >= tableRows) {
            applyFoundAction(changes.added[name.row - tableRows], fileRow, parameters.found);
            continue;
        }
        const bool first = name.replaced < 0;
        const Station &current = first ? table.rows()[name.row] : changes.replaced[name.replaced].second;
        if (leavesAsIs(current, fileRow, parameters.found))
            continue;
        Station updated = current;
        applyFoundAction(updated, fileRow, parameters.found);
        if (updated == current)
            continue;
        if (first) {
            name.replaced = static_cast<int>(changes.replaced.size());
            changes.replaced.emplace_back(name.row, std::move(updated));
            ++result->changed;
        } else {
            changes.replaced[name.replaced].second = std::move(updated);
        }
    }
    return changes;
}

} // namespace kes
