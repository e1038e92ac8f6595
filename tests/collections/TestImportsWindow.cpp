// The backups and imports in the real main window: the favourite button's
// drop-down, the grid's "自定义电台相关" items, and a dropped .cds in the
// preview window (listing, sorting, importing).

#include "app/BackupPreviewDialog.h"
#include "app/GridMenu.h"
#include "app/TopStrip.h"
#include "catalogue/CdsFormat.h"
#include "support/WindowFixture.h"

#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace kes;

namespace {

// Separators are skipped so that positional checks such as mid(0, 4) count only real items,
// whatever dividers the menu places between them.
QStringList itemTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions()) {
        if (!action->isSeparator())
            texts.append(action->text());
    }
    return texts;
}

// Reads column 0 row by row in display order, so a call made after a header click returns the
// re-sorted order rather than the order of insertion.
QStringList listed(const QTableWidget *list)
{
    QStringList names;
    for (int row = 0; row < list->rowCount(); ++row)
        names.append(list->item(row, 0)->text());
    return names;
}

} // namespace

class TestImportsWindow : public QObject {
    Q_OBJECT
    WindowFixture m_fixture;

private Q_SLOTS:
    // Each test starts from a data folder holding just the station 已有台, written before the window
    // opens; the dropped backup repeats that name and address, so the import has one existing
    // station to match.
    void init()
    {
        m_fixture.prepare();
        QVERIFY(m_fixture.writeStations(
            {WindowFixture::audioStation(QStringLiteral("已有台"), QStringLiteral("http://127.0.0.1/a"))}));
        QVERIFY(m_fixture.open());
    }

    void cleanup() { m_fixture.reset(); }

    void commandsAreOffered()
    {
        MainWindow &window = *m_fixture.window;
        // The backup items in their order before the clear command; the
        // playlists after it.
        const QStringList favourites = itemTexts(window.favouriteMenu());
        // The first four entries must match exactly and in this order, while the two playlist
        // entries only need to appear somewhere in the menu.
        QCOMPARE(favourites.mid(0, 4),
                 (QStringList{QStringLiteral("备份当前收藏夹..."), QStringLiteral("手工导入收藏夹..."),
                              QStringLiteral("智能导入收藏夹"), QStringLiteral("清空收藏夹")}));
        for (const QString &item : {QStringLiteral("导入播放列表..."), QStringLiteral("导出收藏夹为播放列表...")})
            QVERIFY2(favourites.contains(item), qPrintable(item));
        QCOMPARE(itemTexts(window.customStationsMenu()).mid(0, 4),
                 (QStringList{QStringLiteral("备份..."), QStringLiteral("手动导入..."), QStringLiteral("智能导入"),
                              QStringLiteral("删除所有自定义电台")}));
        // The custom-stations menu counts as reachable only if its menuAction sits among the grid
        // menu's own actions.
        QVERIFY(window.gridMenu()->actions().contains(window.customStationsMenu()->menuAction()));
    }

    // A dropped .cds opens the preview in its dropped-file mode; the header
    // sorts descending first; the import marks the existing station.
    void droppedBackupInThePreview()
    {
        const QString file = m_fixture.dataPath(QStringLiteral("拖入.cds"));
        QString error;
        // Three stations in deliberately unsorted order: the middle one duplicates the seeded
        // station, and the other two differ by Latin case.
        QVERIFY(CdsFormat::save(
            file,
            {WindowFixture::audioStation(QStringLiteral("b台"), QStringLiteral("http://127.0.0.1/b")),
             WindowFixture::audioStation(QStringLiteral("已有台"), QStringLiteral("http://127.0.0.1/a")),
             WindowFixture::audioStation(QStringLiteral("A台"), QStringLiteral("http://127.0.0.1/c"))},
            &error));
        QStringList seen;
        QStringList sorted;
        QString title;
        // The preview is modal, so openItems spins its own event loop and returns only after the
        // dialog closes; this zero-delay timer fires inside that loop, inspects the dialog, and
        // clicks import to end it. Results are written to captured locals because they are
        // compared only after openItems returns.
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<BackupPreviewDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            title = dialog->windowTitle();
            seen = listed(dialog->list());
            // Emitting sectionClicked directly stands in for a click on the name column's header;
            // the expected order afterwards (已有台, b台, A台) is the descending one.
            dialog->list()->horizontalHeader()->sectionClicked(0);
            sorted = listed(dialog->list());
            QCOMPARE(dialog->pathPanel()->text(), file);
            dialog->importButton()->click();
        });
        // Passes the file as an opened item, which is how a dropped file reaches the window.
        m_fixture.window->openItems({file});
        QCOMPARE(title, QStringLiteral("预览拖入文件内容"));
        QCOMPARE(seen, (QStringList{QStringLiteral("b台"), QStringLiteral("已有台"), QStringLiteral("A台")}));
        QCOMPARE(sorted, (QStringList{QStringLiteral("已有台"), QStringLiteral("b台"), QStringLiteral("A台")}));
        // The reported count is 3, although one of the three stations already existed.
        QCOMPARE(m_fixture.prompter->texts().last(), QStringLiteral("数据导入成功,共导入了3条记录！"));
        StationTable saved;
        // The check reads rd.cds back from disk, so the import must have saved rather than only
        // changed the window's table.
        QVERIFY(saved.load(m_fixture.dataPath(QStringLiteral("rd.cds"))));
        // Three rows, not four: the imported 已有台 merges with the existing one instead of being
        // added beside it.
        QCOMPARE(saved.rowCount(), 3);
        QVERIFY(saved.locate(QStringLiteral("已有台")));
        // locate makes the found row current and text reads from that row, so this checks the
        // existing station's favourite mark.
        QCOMPARE(saved.text(Field::Favourite), QStringLiteral("★"));
    }
};

QTEST_MAIN(TestImportsWindow)
#include "TestImportsWindow.moc"
