/*
 * Builds the real main window over a temporary data folder for window tests. prepare() redirects
 * the program through environment variables and installs the prompter, writeStations() may place a
 * station table, open() builds the session and the window, and reset() undoes all of it. Tests
 * call these in the order prepare, optional writeStations, open, then close or reset, and the
 * destructor runs reset too. The click helpers aim at the centre of a row's or node's visual rect
 * on the view's viewport.
 */
#include "support/WindowFixture.h"

#include "app/StationGrid.h"
#include "catalogue/StationTable.h"
#include "support/TestPeers.h"

#include <QDir>
#include <QProcess>
#include <QTest>
#include <QTreeView>
#include <QUrl>

using namespace kes;

WindowFixture::~WindowFixture()
{
    reset();
}

QString WindowFixture::dataPath(const QString &name) const
{
    const QString data = dir.path() + QStringLiteral("/data");
    return name.isEmpty() ? data : data + QLatin1Char('/') + name;
}

void WindowFixture::prepare(bool withSound)
{
    // qputenv changes this test process's own environment, so prepare() has to run before open()
    // creates the session that reads it.
    qputenv("KESTRUNE_DATA_DIR", dataPath().toLocal8Bit());
    if (withSound)
        qputenv("PULSE_SERVER", TestPeers::value(QStringLiteral("PULSE_SERVER")).toLocal8Bit());
    // mkpath creates the data folder together with its Kes subfolder.
    QDir().mkpath(dataPath(QStringLiteral("Kes")));
    prompter = std::make_unique<RecordingPrompter>();
}

bool WindowFixture::writeStations(const std::vector<Station> &rows) const
{
    StationTable table;
    table.setRows(rows);
    // The table is saved as rd.cds in the data folder, where the session made by open() loads it.
    return table.saveAs(dataPath(QStringLiteral("rd.cds")));
}

bool WindowFixture::open()
{
    session = std::make_unique<AppSession>();
    session->create();
    window = std::make_unique<MainWindow>(*session);
    window->show();
    return QTest::qWaitForWindowExposed(window.get());
}

void WindowFixture::close()
{
    // Playback stops first, then the window goes before the session it was constructed with.
    if (session)
        session->player().stopStream(true);
    window.reset();
    session.reset();
}

void WindowFixture::reset()
{
    close();
    prompter.reset();
    // Only the data subfolder is removed here. The temporary folder itself goes with the fixture's
    // QTemporaryDir.
    QDir(dataPath()).removeRecursively();
}

void WindowFixture::clickRow(int row) const
{
    StationGrid *grid = window->stationGrid();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 0)).center());
}

void WindowFixture::doubleClickRow(int row) const
{
    StationGrid *grid = window->stationGrid();
    const QPoint at = grid->visualRect(grid->model()->index(row, 0)).center();
    // A single click first selects the row, and the double click then lands on the same point.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
}

void WindowFixture::clickNode(const QModelIndex &index) const
{
    QTreeView *tree = window->categoryTree();
    // Scrolling first brings the node's rect into view, so the click position is on screen.
    tree->scrollTo(index);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(index).center());
}

QModelIndex WindowFixture::node(const QString &parent, const QString &text) const
{
    CategoryTreeModel &tree = session->tree();
    // An empty parent means the top level. Otherwise the first node found with that text is the
    // parent, and an invalid index comes back when no child matches.
    const QModelIndex p = parent.isEmpty() ? QModelIndex() : tree.findFirst(parent);
    for (int row = 0; row < tree.rowCount(p); ++row) {
        const QModelIndex child = tree.index(row, 0, p);
        if (child.data().toString() == text)
            return child;
    }
    return {};
}

Station WindowFixture::audioStation(const QString &name, const QString &address)
{
    Station s;
    s.setText(Field::Name, name);
    s.setText(Field::Country, QStringLiteral("中国"));
    s.setText(Field::Category, QStringLiteral("新闻"));
    s.setText(Field::Language, QStringLiteral("华语"));
    s.setText(Field::Address, address);
    s.setText(Field::StationKind, QStringLiteral("普通电台"));
    return s;
}

bool WindowFixture::setIcecastTitle(const QString &title)
{
    // The title is percent-encoded so that spaces and non-ASCII text survive in the query. The
    // port and the admin password come from the peers file.
    const QString url = QStringLiteral("http://127.0.0.1:%1/admin/metadata?mount=/tone.mp3&mode=updinfo&song=%2")
                            .arg(TestPeers::value(QStringLiteral("ICECAST_PORT")),
                                 QString::fromLatin1(QUrl::toPercentEncoding(title)));
    QProcess curl;
    curl.start(QStringLiteral("curl"),
               {QStringLiteral("-fsS"), QStringLiteral("-u"),
                QStringLiteral("admin:") + TestPeers::value(QStringLiteral("ICECAST_ADMIN_PASSWORD")), url});
    // The result is true only when curl finishes within 10 s, exits normally and returns 0, and -f
    // makes HTTP errors give a non-zero code.
    return curl.waitForFinished(10000) && curl.exitStatus() == QProcess::NormalExit && curl.exitCode() == 0;
}
