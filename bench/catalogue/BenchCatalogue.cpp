// Station-table benchmarks. Each figure is a ratio against a plain baseline
// measured in the same run (best of several repetitions), so the numbers do
// not depend on the machine's speed:
//   load    StationTable::load of the seed rd.cds   vs reading the file and decoding its texts
//   filter  a search filter over 3,600 and 100,000  vs a plain loop doing the same
//           rows, case-insensitive                     case-insensitive comparisons
//   commit  StationTable::commit of the seed rows   vs one write + fdatasync + rename of the same bytes

#include "BenchTiming.h"
#include "catalogue/CdsFormat.h"
#include "catalogue/StationTable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

using namespace kes;
using kes::bench::best;
using kes::bench::report;

namespace {

// The baseline decoder: the standard layout taken on trust, texts into QStrings.
std::vector<QString> decodeTexts(const QByteArray &packet)
{
    // The 16-bit column count sits at byte 12 and the 32-bit row count at byte 14; the column
    // descriptors start after a 24-byte header.
    const uchar *p = reinterpret_cast<const uchar *>(packet.constData());
    const int columns = qFromLittleEndian<quint16>(p + 12);
    const quint32 rows = qFromLittleEndian<quint32>(p + 14);
    p += 24;
    std::vector<int> prefix(columns); // 0 = fixed size
    std::vector<int> size(columns);
    for (int c = 0; c < columns; ++c) {
        // Each descriptor begins with a name whose first byte is its length. A 16-bit size and
        // 16-bit flags follow, then a parameter count at offset 6, in 8 bytes in all.
        p += 1 + p[0];
        size[c] = qFromLittleEndian<quint16>(p);
        // Flag bit 0x40 marks a length-prefixed column whose prefix width is the size field, 1 or
        // 2 bytes. Any other column is skipped by its size.
        prefix[c] = (qFromLittleEndian<quint16>(p + 2) & 0x40) ? size[c] : 0;
        const int params = qFromLittleEndian<quint16>(p + 6);
        p += 8;
        for (int i = 0; i < params; ++i) {
            p += 1 + p[0];
            // A parameter is a length-prefixed name, then 4 bytes plus the 16-bit count read at
            // their start.
            p += 4 + qFromLittleEndian<quint16>(p);
        }
    }
    p += 2;
    // Two null bits per column, rounded up to whole bytes: 9 columns give 18 bits, so 3 bytes.
    const int nullBytes = (2 * columns + 7) / 8;
    std::vector<QString> texts;
    texts.reserve(rows * columns);
    for (quint32 r = 0; r < rows; ++r) {
        const uchar *nulls = p + 1;
        p += 1 + nullBytes;
        for (int c = 0; c < columns; ++c) {
            // A non-zero 2-bit code means the row stores nothing for this column, so p does not
            // move.
            if ((nulls[c / 4] >> ((c % 4) * 2)) & 3)
                continue;
            if (!prefix[c]) {
                p += size[c];
                continue;
            }
            const int bytes = prefix[c] == 1 ? p[0] : qFromLittleEndian<quint16>(p);
            p += prefix[c];
            // The prefix counts bytes of UTF-16, so a 10-byte value becomes 5 QChars.
            texts.emplace_back(reinterpret_cast<const QChar *>(p), bytes / 2);
            p += bytes;
        }
    }
    return texts;
}

// Both sides run 20 times and keep the fastest. count accumulates the decoded texts so the
// baseline's work is used.
void benchLoad(const QString &seed)
{
    StationTable table;
    const double ours = best(20, [&] {
        if (!table.load(seed))
            qFatal("%s", qPrintable(table.errorString()));
    });
    size_t count = 0;
    const double baseline = best(20, [&] {
        QFile file(seed);
        file.open(QIODevice::ReadOnly);
        count += decodeTexts(file.readAll()).size();
    });
    std::printf("seed: %d rows, %lld bytes\n", table.rowCount(), static_cast<long long>(QFile(seed).size()));
    report("load seed rd.cds", ours, baseline, "<= 2");
}

const QString kNeedle = QStringLiteral("bbc");
// kOtherSearch differs only in the needle, so alternating between them changes the filter text on
// every timed run.
const QString kSearch = QStringLiteral(
    "电台名称 like'%bbc%'or 语言类型 like'%bbc%'or 电台国家 like'%bbc%'or 电台类别 like'%bbc%'or 自定义2 like'%bbc%'");
const QString kOtherSearch = QStringLiteral(
    "电台名称 like'%bbd%'or 语言类型 like'%bbd%'or 电台国家 like'%bbd%'or 电台类别 like'%bbd%'or 自定义2 like'%bbd%'");

// A row is added once, at the first of the five fields containing kNeedle case-insensitively; the
// break keeps a row matching in several fields from being counted twice.
std::vector<int> plainSearch(const std::vector<Station> &rows)
{
    static const Field fields[] = {Field::Name, Field::Language, Field::Country, Field::Category, Field::Custom2};
    std::vector<int> hits;
    for (size_t i = 0; i < rows.size(); ++i) {
        for (Field field : fields) {
            if (rows[i].text(field).contains(kNeedle, Qt::CaseInsensitive)) {
                hits.push_back(int(i));
                break;
            }
        }
    }
    return hits;
}

// Returns the per-filter time of our table, for the linearity figure.
double benchFilter(const std::vector<Station> &rows)
{
    StationTable table;
    table.setRows(rows);
    table.setCaseInsensitive(true);
    table.setFiltered(true);
    QElapsedTimer cold;
    cold.start();
    // The first filter is timed on its own and printed separately.
    table.setFilter(kSearch); // builds the folded texts once
    const double first = cold.nsecsElapsed() / 1e6;
    int hits = table.count();
    // Keystrokes: the filter text changes each time.
    bool flip = false;
    const double ours = best(30, [&] { table.setFilter((flip = !flip) ? kOtherSearch : kSearch); });
    size_t plainHits = 0;
    const double baseline = best(30, [&] { plainHits = plainSearch(rows).size(); });
    // The table's hit count must equal the plain loop's, or the comparison is void and the run
    // aborts.
    if (size_t(hits) != plainHits)
        qFatal("filter found %d rows, the plain loop %zu", hits, plainHits);
    char what[96];
    std::snprintf(what, sizeof what, "filter %zu rows (%d hits)", rows.size(), hits);
    report(what, ours, baseline, "<= 2");
    std::printf("%-44s %9.3f ms  (first filter, builds the folded texts)\n", "", first);
    return ours;
}

void benchCommit(const std::vector<Station> &rows)
{
    QTemporaryDir dir;
    StationTable table;
    table.setRows(rows);
    table.setFileName(dir.filePath("rd.cds"));
    // Each of the 30 commits rewrites rd.cds inside the temporary directory.
    const double ours = best(30, [&] {
        if (!table.commit())
            qFatal("%s", qPrintable(table.errorString()));
    });
    const QByteArray bytes = CdsFormat::encode(rows);
    const QByteArray temp = QFile::encodeName(dir.filePath("plain.tmp"));
    const QByteArray target = QFile::encodeName(dir.filePath("plain.cds"));
    // The baseline writes the same encoded bytes to a temporary file, flushes them with fdatasync
    // and renames the file over the target; any failing step aborts.
    const double baseline = best(30, [&] {
        const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size() || ::fdatasync(fd) != 0
            || ::close(fd) != 0 || ::rename(temp.constData(), target.constData()) != 0)
            qFatal("plain write failed");
    });
    report("commit seed rows", ours, baseline, "<= 2");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Uses the first argument, else the seed path built in as KES_BENCH_SEED.
    const QString seed = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(KES_BENCH_SEED);
    benchLoad(seed);

    const CdsFormat::LoadResult loaded = CdsFormat::load(seed);
    if (!loaded.ok)
        qFatal("%s", qPrintable(loaded.error));
    const std::vector<Station> &small = loaded.rows;
    std::vector<Station> large;
    large.reserve(100000);
    // Seed rows are repeated cyclically: row i copies small[i % small.size()], so 3,600 seed rows
    // appear about 28 times.
    while (large.size() < 100000)
        large.push_back(small[large.size() % small.size()]);
    const double smallTime = benchFilter(small);
    const double largeTime = benchFilter(large);
    // Linear scaling shows as a time ratio close to the row ratio, 100000 / 3600 ≈ 27.8 for a
    // 3,600-row seed.
    std::printf("%-44s %9.2f  (rows ratio %.2f: linear when about equal)\n", "filter time large / seed",
                largeTime / smallTime, double(large.size()) / double(small.size()));

    benchCommit(small);
    return 0;
}
