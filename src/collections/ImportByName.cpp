#include "collections/ImportByName.h"

#include "catalogue/CdsFormat.h"
#include "catalogue/FilterExpression.h"
#include "catalogue/StationTable.h"

#include <QHash>

namespace kes {

namespace {

const QString kRtmpKind = QStringLiteral("rtmp | m3u8");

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
        Source(const Station &row, bool fold) : m_row(row), m_fold(fold) {}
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

void applyFoundAction(Station &row, const Station &fileRow, ImportByName::FoundAction action)
{
    switch (action) {
    case ImportByName::FoundAction::None:
        return;
    case ImportByName::FoundAction::Favourite:
        row.setText(Field::Favourite, Vocab::kFavouriteMark);
        if (row.text(Field::StationKind) == kRtmpKind)
            row.setText(Field::StationKind, Vocab::kTvStation);
        if (row.text(Field::Category).isEmpty())
            row.setValue(Field::Category, fileRow.value(Field::Category));
        return;
    case ImportByName::FoundAction::FavouriteOnly:
        row.setText(Field::Favourite, Vocab::kFavouriteMark);
        return;
    }
}

Station newRow(const Station &fileRow, const ImportByName::Parameters &parameters)
{
    Station row;
    for (Field field : parameters.copied)
        row.setValue(field, fileRow.value(field).toString());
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
    std::vector<Station> rows = mergedRows(table, fileRows, parameters, &result);
    if (result.added == 0 && result.changed == 0) {
        result.ok = true;
        return result;
    }
    std::vector<Station> previous = table.rows();
    table.setRows(std::move(rows));
    if (!table.commitAndReload()) {
        result.error = table.errorString();
        // Nothing merged stays behind: the table goes back to what rd.cds holds.
        table.setRows(std::move(previous));
        return result;
    }
    result.ok = true;
    return result;
}

std::vector<Station> ImportByName::mergedRows(const StationTable &table, const std::vector<Station> &fileRows,
                                              const Parameters &parameters, Result *result)
{
    result->loaded = true;
    result->fileRows = static_cast<int>(fileRows.size());

    // The view once: name → data index of its first view row.
    QHash<QString, int> inView;
    inView.reserve(table.count() + result->fileRows);
    for (int i = table.count() - 1; i >= 0; --i)
        inView.insert(table.viewRow(i).text(Field::Name), table.dataIndex(i));
    QHash<QString, int> firstInFile;
    firstInFile.reserve(result->fileRows);
    for (int i = result->fileRows - 1; i >= 0; --i)
        firstInFile.insert(fileRows[i].text(Field::Name), i);

    const ViewFilter filter(table);
    std::vector<Station> rows = table.rows();
    rows.reserve(rows.size() + fileRows.size());
    for (const Station &fileRow : fileRows) {
        const QString &name = fileRow.text(Field::Name);
        const auto found = inView.constFind(name);
        if (found != inView.constEnd()) {
            Station &row = rows[*found];
            const Station before = row;
            applyFoundAction(row, fileRow, parameters.found);
            result->changed += row == before ? 0 : 1;
            continue;
        }
        rows.push_back(newRow(fileRows[firstInFile.value(name)], parameters));
        ++result->added;
        if (filter.matches(rows.back()))
            inView.insert(rows.back().text(Field::Name), static_cast<int>(rows.size()) - 1);
    }
    return rows;
}

} // namespace kes
