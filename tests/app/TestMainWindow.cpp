// The main window on the real widgets: layout, tree clicks filtering the grid,
// the grid's highlight and wheel rules, closing to the tray.

#include "support/RecordingPrompter.h"
#include "app/AppSession.h"
#include "app/MainWindow.h"
#include "app/StationGrid.h"
#include "app/UserDataSeeder.h"

#include <QLabel>
#include <QScrollBar>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QWheelEvent>

using namespace kes;

class TestMainWindow : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<RecordingPrompter> m_prompter;
    std::unique_ptr<AppSession> m_session;
    std::unique_ptr<MainWindow> m_window;

    void clickNode(const QModelIndex &index)
    {
        QTreeView *tree = m_window->categoryTree();
        tree->scrollTo(index);
        const QRect rect = tree->visualRect(index);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
    }
    QModelIndex node(const QString &parent, const QString &text)
    {
        const QModelIndex p = m_session->tree().findFirst(parent);
        for (int row = 0; row < m_session->tree().rowCount(p); ++row) {
            const QModelIndex child = m_session->tree().index(row, 0, p);
            if (child.data().toString() == text)
                return child;
        }
        return {};
    }

private Q_SLOTS:
    void init()
    {
        qputenv("KESTRUNE_DATA_DIR", (m_dir.path() + "/data").toLocal8Bit());
        UserDataSeeder::seedMissing();
        m_prompter = std::make_unique<RecordingPrompter>();
        m_session = std::make_unique<AppSession>();
        m_session->create();
        m_window = std::make_unique<MainWindow>(*m_session);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup()
    {
        m_window.reset();
        m_session.reset();
        m_prompter.reset();
        QDir(m_dir.path() + "/data").removeRecursively();
    }

    void frameHasTheFixedClientSizeAndStartTexts()
    {
        QCOMPARE(m_window->centralWidget()->size(), QSize(720, 503));
        QCOMPARE(m_window->statusLabel()->text(), QString("正在启动..."));
        QCOMPARE(m_window->windowTitle(), QString("Kestrune"));
        // First show went to the start node "所有电台": every row shows.
        QCOMPARE(m_window->categoryTree()->currentIndex().data().toString(), QString("所有电台"));
        QCOMPARE(m_session->stations().count(), m_session->stations().rowCount());
        StationGrid *grid = m_window->stationGrid();
        QCOMPARE(grid->model()->columnCount(), 4);
        QCOMPARE(grid->columnWidth(0), 263);
        QCOMPARE(grid->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QVERIFY(m_prompter->messages.isEmpty());
    }

    void nodeClicksFilterTheGrid_data()
    {
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("value");
        QTest::addRow("genre") << "流派" << "新闻" << "电台类别 =  '新闻'" << int(Field::Category) << "新闻";
        QTest::addRow("language") << "语种" << "英语" << "语言类型 =  '英语'" << int(Field::Language) << "英语";
        QTest::addRow("learning english is a category") << "外语学习" << "英语" << "电台类别 =  '英语'"
                                                          << int(Field::Category) << "英语";
        QTest::addRow("domestic region") << "国内电台" << "河南" << "视频类型<>'电视台'and 自定义2 =  '河南'"
                                         << int(Field::Custom2) << "河南";
        QTest::addRow("tv country") << "亚洲" << "日本" << "视频类型='电视台'and 电台国家 =  '日本'"
                                    << int(Field::Country) << "日本";
    }
    void nodeClicksFilterTheGrid()
    {
        QFETCH(QString, parent);
        QFETCH(QString, text);
        QFETCH(QString, filter);
        QFETCH(int, field);
        QFETCH(QString, value);
        const QModelIndex index = node(parent, text);
        QVERIFY(index.isValid());
        clickNode(index);
        QCOMPARE(m_session->stations().filter(), filter);
        QVERIFY(m_session->stations().isFiltered());
        QCOMPARE(m_window->stationGrid()->model()->rowCount(), m_session->stations().count());
        for (int row = 0; row < m_session->stations().count(); ++row)
            QCOMPARE(m_session->stations().viewRow(row).text(Field(field)), value);
    }

    void highlightIsTheTopRowAfterANodeChangeAndStaysWhenScrolling()
    {
        clickNode(node("流派", "新闻"));
        StationGrid *grid = m_window->stationGrid();
        QTRY_COMPARE(grid->selectedRow(), 1);
        QWheelEvent wheel(QPointF(50, 50), grid->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid->viewport(), &wheel);
        QCOMPARE(grid->verticalScrollBar()->value(), 1); // one notch, one line
        QCOMPARE(grid->selectedRow(), 1);
        // A left click moves it to the clicked row.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(3, 1)).center());
        QCOMPARE(grid->selectedRow(), 4);
        QCOMPARE(m_session->stations().recNo(), 4);
    }

    void closeHidesToTheTray()
    {
        m_window->close();
        QVERIFY(!m_window->isVisible());
        QVERIFY(m_window->trayIcon()->isVisible() || !QSystemTrayIcon::isSystemTrayAvailable());
    }
};

QTEST_MAIN(TestMainWindow)
#include "TestMainWindow.moc"
