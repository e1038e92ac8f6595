/*
 * Turns outside addresses into user-defined station rows. add collects the name-and-address keys
 * of the existing user-defined rows, appends each entry whose trimmed key is new, and commits
 * once; stationFor looks the address up first and falls back to add with a one-entry list.
 */
#include "collections/UserStations.h"

#include "catalogue/StationTable.h"

#include <QSet>
#include <QUrl>

namespace kes {

namespace {

QString key(const QString &name, const QString &address)
{
    // A NUL joins the two, so name "ab" with address "c" and name "a" with address "bc" give
    // different keys.
    return name + QChar(0) + address;
}

bool isUserDefined(const Station &row)
{
    return row.text(Field::Category) == Vocab::kUserDefined;
}

} // namespace

Station UserStations::row(const QString &name, const QString &address)
{
    Station row;
    // These fields are set to empty strings rather than left unset.
    for (Field field : {Field::Country, Field::BitRate, Field::Favourite, Field::Language, Field::VideoKind,
                        Field::Group, Field::Weibo, Field::Custom2})
        row.setText(field, QString());
    row.setText(Field::Name, name.trimmed());
    row.setText(Field::Category, Vocab::kUserDefined);
    row.setText(Field::Address, address.trimmed());
    row.setText(Field::StationKind, Vocab::kAudioStation);
    // The editor mirrors the play address into the listening address.
    row.setText(Field::ListenAddress, address.trimmed());
    return row;
}

UserStations::Added UserStations::add(StationTable &table, const QList<Playlist::Entry> &entries)
{
    Added result;
    table.post();
    QSet<QString> existing;
    for (const Station &row : table.rows()) {
        if (isUserDefined(row))
            existing.insert(key(row.text(Field::Name), row.text(Field::Address)));
    }
    std::vector<Station> rows = table.rows();
    for (const Playlist::Entry &entry : entries) {
        Station added = row(entry.title, entry.address);
        const QString id = key(added.text(Field::Name), added.text(Field::Address));
        // Keys come from the trimmed row, and each new key joins the set, so a repeat inside
        // entries also counts as alreadyThere.
        if (existing.contains(id)) {
            ++result.alreadyThere;
            continue;
        }
        existing.insert(id);
        rows.push_back(std::move(added));
        ++result.added;
    }
    result.ok = true;
    // Nothing new: ok, with no commit.
    if (result.added == 0)
        return result;
    // The rows before the change, put back when the commit fails.
    std::vector<Station> previous = table.rows();
    table.setRows(std::move(rows));
    if (!table.commitAndReload()) {
        result.ok = false;
        result.error = table.errorString();
        table.setRows(std::move(previous));
    }
    return result;
}

QString UserStations::stationFor(StationTable &table, const QString &address, QString *error)
{
    table.post();
    for (const Station &row : table.rows()) {
        // Exact comparison with the stored address, which row() trimmed.
        if (isUserDefined(row) && row.text(Field::Address) == address)
            return row.text(Field::Name);
    }
    // The address is its own name: it is what the user opened, and unique.
    const QString name = row(QUrl(address).toDisplayString(), address).text(Field::Name);
    const Added added = add(table, {{name, address}});
    if (!added.ok) {
        *error = added.error;
        return {};
    }
    return name;
}

} // namespace kes
