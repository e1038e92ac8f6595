// Search-box latency. For each keystroke typed into the main window's search
// box: the time from the key event until the station grid has repainted, as a
// ratio to evaluating the same filter alone on a table of the same rows (best
// of several repetitions each). Runs with the seed catalogue (about 3,600 rows)
// and with 100,000 rows; goals: one frame (16 ms) and 50 ms per keystroke.

#include "app/AppSession.h"
#include "app/MainWindow.h"
#include "app/SearchBar.h"
#include "app/StationGrid.h"
#include "app/UserDataSeeder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

using namespace kes;

namespace {

constexpr int Repetitions = 7;

// prepare runs before the timer starts, so only fn is measured; the fastest of the runs is
// returned.
double best(int repetitions, const std::function<void()> &prepare, const std::function<void()> &fn)
{
    double fastest = 1e300;
    for (int i = 0; i < repetitions; ++i) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        fn();
        fastest = std::min(fastest, timer.nsecsElapsed() / 1e6);
    }
    return fastest;
}

void typeKey(QLineEdit *box, QChar ch)
{
    // ASCII characters carry their upper-case code as the key, as Qt key codes for letters do.
    // Other characters carry key 0 and only their text.
    const int key = ch.unicode() < 0x80 ? ch.toUpper().unicode() : 0;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
    // sendEvent delivers synchronously, so the box has handled both press and release when typeKey
    // returns.
    QApplication::sendEvent(box, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(box, &release);
}

void benchRows(const std::vector<Station> &rows, const char *label, double goalMs)
{
    AppSession session;
    session.create();
    session.stations().setRows(rows);
    MainWindow window(session);
    window.show();
    // Processes the pending show and first paint so that they do not fall inside the first timed
    // keystroke.
    QApplication::processEvents();
    QLineEdit *box = window.searchBar()->box();
    StationGrid *grid = window.stationGrid();
    box->setFocus();

    // A table with no window, on which the same filter is timed alone.
    StationTable reference;
    reference.setRows(rows);

    for (const QString &text : {QStringLiteral("bbc radio"), QStringLiteral("中国")}) {
        double oursTotal = 0;
        double referenceTotal = 0;
        double worst = 0;
        for (int length = 1; length <= text.size(); ++length) {
            const QString before = text.left(length - 1);
            const double ours = best(
                Repetitions,
                [&] {
                    // Restores the text before the keystroke and processes events. Each repetition
                    // therefore starts from the same settled state: typing the 3rd letter of "bbc
                    // radio" starts from "bb".
                    box->setText(before);
                    QApplication::processEvents();
                },
                [&] {
                    typeKey(box, text.at(length - 1));
                    // Forces the grid's repaint inside the timed section instead of waiting for
                    // the event loop.
                    grid->viewport()->repaint();
                });
            // Reads the filter and case setting that the keystroke produced, so both timings use
            // the same filter.
            const QString filter = session.stations().filter();
            reference.setCaseInsensitive(session.stations().isCaseInsensitive());
            const double alone = best(
                Repetitions,
                [&] {
                    // Sets the filter with filtering off, untimed; the timed step then switches
                    // filtering on.
                    reference.setFiltered(false);
                    reference.setFilter(filter);
                },
                [&] { reference.setFiltered(true); });
            oursTotal += ours;
            referenceTotal += alone;
            worst = std::max(worst, ours);
        }
        // Averages are over the keystrokes, text.size(): 9 for "bbc radio", 2 for "中国".
        std::printf("%-10s %-12s per keystroke %8.3f ms (worst %8.3f, goal %.0f)  filter alone %8.3f ms  ratio %6.2f\n",
                    label, qPrintable(QLatin1Char('"') + text + QLatin1Char('"')), oursTotal / text.size(), worst,
                    goalMs, referenceTotal / text.size(), oursTotal / referenceTotal);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    // Points the data directory at a temporary directory before the application and the seeder
    // start; QTemporaryDir removes it at exit.
    qputenv("KESTRUNE_DATA_DIR", (dir.path() + "/data").toLocal8Bit());
    QApplication app(argc, argv);
    UserDataSeeder::seedMissing();

    StationTable seed;
    if (!seed.load(QStringLiteral(KES_BENCH_SEED)))
        qFatal("cannot load the seed catalogue: %s", qPrintable(seed.errorString()));
    const std::vector<Station> &small = seed.rows();
    std::vector<Station> large;
    large.reserve(100000);
    while (large.size() < 100000)
        large.push_back(small[large.size() % small.size()]);

    // Goals per keystroke: 16 ms, one frame, for the seed catalogue and 50 ms for 100,000 rows.
    benchRows(small, "seed", 16);
    benchRows(large, "100000", 50);
    return 0;
}
