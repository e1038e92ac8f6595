// Import by name against loading its file alone (best of several runs, same
// process), so the ratios do not depend on the machine's speed:
//   import   load a 10,000-row backup and merge it by name into a table of
//            3,600 / 100,000 rows (half the names found, half added), the
//            changes given to the table          vs CdsFormat::load of the file
//   +commit  the same followed by the table's commit and reload (writes and
//            reads the whole table file)          vs the same baseline

#include "BenchTiming.h"
#include "catalogue/CdsFormat.h"
#include "catalogue/StationTable.h"
#include "collections/CollectionBackups.h"
#include "collections/ImportByName.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>

using namespace kes;
using kes::bench::best;
using kes::bench::report;

namespace {

std::vector<Station> stations(int count, int firstNumber, const QString &prefix)
{
    std::vector<Station> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        Station row;
        row.setText(Field::Name, prefix + QString::number(firstNumber + i));
        row.setText(Field::Country, QStringLiteral("中国"));
        row.setText(Field::Category, QStringLiteral("新闻"));
        row.setText(Field::BitRate, QStringLiteral("64kbps"));
        row.setText(Field::Language, QStringLiteral("普通话"));
        row.setText(Field::Address, QStringLiteral("http://127.0.0.1/stream/") + QString::number(firstNumber + i));
        row.setText(Field::StationKind, QStringLiteral("普通电台"));
        row.setText(Field::Favourite, QStringLiteral("★"));
        rows.push_back(row);
    }
    return rows;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString backup = dir.filePath(QStringLiteral("backup.cds"));
    const QString tableFile = dir.filePath(QStringLiteral("rd.cds"));
    QString error;
    const ImportByName::Parameters parameters
        = CollectionBackups::importParameters(CollectionBackups::Kind::Favourites, false);

    for (const int tableRows : {3600, 100000}) {
        // Names 0..tableRows-1 in the table; the file has 5,000 of them and 5,000 new ones.
        const QString prefix = QStringLiteral("电台");
        std::vector<Station> file = stations(5000, tableRows - 5000, prefix);
        const std::vector<Station> fresh = stations(5000, tableRows, prefix);
        file.insert(file.end(), fresh.begin(), fresh.end());
        if (!CdsFormat::save(backup, file, &error)
            || !CdsFormat::save(tableFile, stations(tableRows, 0, prefix), &error)) {
            std::fprintf(stderr, "cannot write the files: %s\n", qPrintable(error));
            return 1;
        }
        StationTable table;
        table.setCaseInsensitive(true);
        if (!table.load(tableFile))
            return 1;
        const std::vector<Station> original = table.rows();

        const double baseline = best(5, [&] { CdsFormat::load(backup); });
        // The table is given its original rows again before each run, untimed.
        const auto timed = [&](int repetitions, const std::function<void()> &fn) {
            double fastest = 1e300;
            for (int i = 0; i < repetitions; ++i) {
                table.setRows(original);
                fastest = std::min(fastest, best(1, fn));
            }
            return fastest;
        };
        const double import = timed(5, [&] {
            std::vector<Station> read;
            ImportByName::loadFile(backup, &read, &error);
            ImportByName::Result result;
            ImportByName::Changes changes = ImportByName::changes(table, read, parameters, &result);
            table.updateRows(std::move(changes.replaced), std::move(changes.added));
        });
        // The merge alone: the file already read.
        std::vector<Station> read;
        ImportByName::loadFile(backup, &read, &error);
        double findTime = 1e300;
        const double merge = timed(5, [&] {
            ImportByName::Result result;
            QElapsedTimer find;
            find.start();
            ImportByName::Changes changes = ImportByName::changes(table, read, parameters, &result);
            findTime = std::min(findTime, find.nsecsElapsed() / 1e6);
            table.updateRows(std::move(changes.replaced), std::move(changes.added));
        });
        const double committed = timed(3, [&] { ImportByName::run(table, backup, parameters); });
        char what[64];
        std::snprintf(what, sizeof what, "import 10,000 names into %d rows", tableRows);
        report(what, import, baseline, "<= 2");
        report("  of which the merge, the file already read", merge, baseline, "-");
        report("  of which finding the names", findTime, baseline, "-");
        std::snprintf(what, sizeof what, "  the same with commit and reload");
        report(what, committed, baseline, "none: writes the whole table");
    }
    return 0;
}
