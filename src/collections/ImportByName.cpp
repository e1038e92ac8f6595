#include "collections/ImportByName.h"

#include "catalogue/CdsFormat.h"
#include "catalogue/FilterExpression.h"
#include "catalogue/StationTable.h"

#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace kes {

namespace {

const QString kRtmpKind = QStringLiteral("rtmp | m3u8");

// Names are looked up in a standard hash map: measured several times faster
// than QHash for the tens of thousands of names of an import. The hash is
// the one every row keeps of its name.
struct NameHash {
    std::size_t operator()(const QString &name) const { return Station::hashName(name); }
};

// The hashes themselves are the keys of the set the pass over the view
// probes first: most rows' names are then never read.
struct KeptHash {
    std::size_t operator()(std::size_t hash) const { return hash; }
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

    // The file's names, each with its first file row and the row it finds:
    // an index into rows(), or tableRows + n for the n-th added row.
    struct Name {
        int firstFileRow = 0;
        int row = -1;
        int replaced = -1; // position in changes.replaced
    };
    std::unordered_map<QString, Name, NameHash> names;
    names.reserve(fileRows.size());
    std::vector<Name *> nameOf(fileRows.size());
    for (int i = 0; i < result->fileRows; ++i)
        nameOf[i] = &names.try_emplace(fileRows[i].text(Field::Name), Name{i}).first->second;

    // One pass over the view finds the first view row of every name; the
    // view is usually much larger than the file, so only the file is indexed.
    std::unordered_set<std::size_t, KeptHash> hashes;
    hashes.reserve(names.size());
    for (const Station &fileRow : fileRows)
        hashes.insert(fileRow.nameHash());
    std::size_t unresolved = names.size();
    const std::vector<std::size_t> &rowHashes = table.nameHashes();
    for (int i = 0; i < table.count() && unresolved > 0; ++i) {
        if (!hashes.contains(rowHashes[table.dataIndex(i)]))
            continue;
        const auto found = names.find(table.viewRow(i).text(Field::Name));
        if (found != names.end() && found->second.row < 0) {
            found->second.row = table.dataIndex(i);
            --unresolved;
        }
    }

    const ViewFilter filter(table);
    Changes changes;
    changes.added.reserve(unresolved); // each name not found adds a row
    for (int i = 0; i < result->fileRows; ++i) {
        const Station &fileRow = fileRows[i];
        Name &name = *nameOf[i];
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
