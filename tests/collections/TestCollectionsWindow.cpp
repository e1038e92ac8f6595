// Favourites, groups and the custom station editor in the real main window:
// the favourite button and Ctrl+D, the group dialog's two states with Enter
// and Esc, the tree menu's items per node, a station dropped on the tree, the
// editor's address aids, type change, save, modify mode with add.dat, and the
// address test against the local icecast station.

#include "app/AddToGroupDialog.h"
#include "app/CustomStationDialog.h"
#include "app/GridMenu.h"
#include "app/GroupDemoPicture.h"
#include "app/GroupDialog.h"
#include "app/StationGrid.h"
#include "catalogue/NodeRules.h"
#include "catalogue/StationTable.h"
#include "catalogue/TreeFile.h"
#include "collections/AddressTester.h"
#include "settings/Settings.h"
#include "support/TestPeers.h"
#include "support/WindowFixture.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>

using namespace kes;

class TestCollectionsWindow : public QObject {
    Q_OBJECT

    WindowFixture m_app;

    // Shortcut to the session's station table, whose current record is what the favourite, drop
    // and editor actions in these tests act on.
    StationTable &stations() { return m_app.session->stations(); }
    QTreeView *tree() { return m_app.window->categoryTree(); }
    // Goes to the all-stations node before locating, so the station is looked up in that node's
    // view. A missing name records a failure through QVERIFY.
    void selectStation(const QString &name)
    {
        m_app.window->goToNode(NodeTexts::AllStations);
        QVERIFY(stations().locate(name));
    }
    Station savedRow(const QString &name)
    {
        // Reads rd.cds again from the data path, so each check sees what was written to disk and
        // not the in-memory table. If the file fails to load or no row has the name, a
        // default-constructed Station is returned.
        StationTable saved;
        if (saved.load(m_app.dataPath("rd.cds")))
            for (const Station &s : saved.rows())
                if (s.text(Field::Name) == name)
                    return s;
        return {};
    }
    QStringList visibleItems(QMenu *menu)
    {
        // Keeps only visible, non-separator actions in menu order, so items that are hidden for
        // the current context drop out of the comparisons.
        QStringList texts;
        for (QAction *action : menu->actions())
            if (action->isVisible() && !action->isSeparator())
                texts << action->text();
        return texts;
    }
    // The tree menu as a right click on the node would open it.
    QStringList treeMenuOn(const QModelIndex &index)
    {
        // The node is made current first, then the context-menu signal is emitted at the node's
        // centre in place of a real right click.
        tree()->setCurrentIndex(index);
        Q_EMIT tree()->customContextMenuRequested(tree()->visualRect(index).center());
        QMenu *menu = m_app.window->treeMenu();
        // If the handler did not show the menu, the result is an empty list. treeMenuItems uses
        // this to check a node that has no menu.
        const QStringList items = menu->isVisible() ? visibleItems(menu) : QStringList();
        // Hiding the menu means the next call starts with it closed, so a stale menu cannot count
        // as shown.
        menu->hide();
        return items;
    }
    // Sends a drag of the current station over / onto a point of the tree.
    bool dropStationAt(const QModelIndex &index)
    {
        QMimeData mime;
        // The payload is the current station's name, in UTF-8, under the custom station MIME type.
        mime.setData("application/x-kestrune-station", stations().text(Field::Name).toUtf8());
        const QPointF at = tree()->visualRect(index).center();
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction | Qt::LinkAction, &mime, Qt::LeftButton, {});
        // Enter and move are sent before the drop, in the order a real drag produces them. The
        // result needs both the move and the drop to be accepted, so a node that refuses while
        // hovered counts as refused.
        QCoreApplication::sendEvent(tree()->viewport(), &enter);
        QDragMoveEvent move(at.toPoint(), Qt::CopyAction | Qt::LinkAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(tree()->viewport(), &move);
        const bool accepted = move.isAccepted();
        QDropEvent drop(at, Qt::CopyAction | Qt::LinkAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(tree()->viewport(), &drop);
        return accepted && drop.isAccepted();
    }

private Q_SLOTS:
    void init()
    {
        // Writes three stations: two plain ones and a user-defined, already-favourite one that
        // plays the local icecast tone. The port is read from the test peers.
        m_app.prepare(true);
        const QString icecast = QStringLiteral("http://127.0.0.1:%1").arg(TestPeers::value("ICECAST_PORT"));
        Station own = WindowFixture::audioStation("自建台", icecast + "/tone.mp3");
        own.setText(Field::Category, QStringLiteral("用户自定义"));
        own.setText(Field::BitRate, QStringLiteral("128kbps"));
        own.setText(Field::Favourite, QStringLiteral("★"));
        QVERIFY(m_app.writeStations({WindowFixture::audioStation("甲台", "http://127.0.0.1:9/a.mp3"),
                                     WindowFixture::audioStation("乙台", "http://127.0.0.1:9/b.mp3"), own}));
        Settings settings;
        settings.setValue(SettingKey::GreetingSound, false);
        // Collapsing favourites with a threshold of 2 is what groupDialog relies on when it
        // creates a second group.
        settings.setValue(SettingKey::CollapseFavourites, true);
        settings.setValue(SettingKey::CollapseThreshold, QStringLiteral("2"));
        // Settings are saved before open() so that the window reads them when it starts.
        QVERIFY(settings.save());
        QVERIFY(m_app.open());
    }
    // Resetting the fixture makes every test start again from the files that init writes.
    void cleanup() { m_app.reset(); }

    void favouriteButtonAndShortcut()
    {
        QToolButton *button = m_app.window->favouriteButton();
        selectStation("乙台");
        const int row = stations().recNo();
        // Favouriting must leave the current record where it was, so both the name and the record
        // number are compared with their values before the click.
        button->click();
        QCOMPARE(button->toolTip(), QString("取消收藏"));
        QCOMPARE(stations().text(Field::Name), QString("乙台"));
        QCOMPARE(stations().recNo(), row);
        QCOMPARE(savedRow("乙台").text(Field::Favourite), QString("★"));
        // Emitting aboutToShow lets the menu update its item texts without opening a real popup.
        Q_EMIT m_app.window->gridMenu()->aboutToShow();
        QCOMPARE(m_app.window->favouriteItem()->text(), QString("取消收藏"));
        const QStringList items = visibleItems(m_app.window->gridMenu());
        const QStringList ours{"添加自定义电台...", "添加到单键播放", "添加到分组...",
                               "取消收藏",          "自定义电台相关", "将当前电台转为“用户自定义”类型",
                               "清空收藏夹",        "彻底删除电台",   "诊断电台"};
        // Only the relative order of these items is checked, so other items may sit between them.
        QStringList inOrder;
        for (const QString &item : items)
            if (ours.contains(item))
                inOrder << item;
        QCOMPARE(inOrder, ours);
        m_app.window->gridMenu()->hide();

        // Ctrl+D only reaches the grid when the window is active and the grid has focus. Here it
        // toggles the favourite back off.
        m_app.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_app.window.get()));
        m_app.window->stationGrid()->setFocus();
        QTest::keyClick(m_app.window->stationGrid(), Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(button->toolTip(), QString("添加收藏"));
        QVERIFY(savedRow("乙台").text(Field::Favourite).isEmpty());

        // The drop-down's clear asks first and says nothing after.
        m_app.prompter->answers.enqueue(Prompter::Answer::Ok);
        // The clear item is found by its text in the button's drop-down menu.
        const QList<QAction *> menuItems = button->menu()->actions();
        const auto clear = std::find_if(menuItems.begin(), menuItems.end(), [](const QAction *item) {
            return item->text() == QStringLiteral("清空收藏夹");
        });
        QVERIFY(clear != menuItems.end());
        (*clear)->trigger();
        QCOMPARE(m_app.prompter->texts(), QStringList{"是否清空收藏夹?"});
        // 自建台 was favourited in init, so this shows the clear affects stations other than the
        // current one.
        QVERIFY(savedRow("自建台").text(Field::Favourite).isEmpty());
    }

    void groupDialog()
    {
        // Position 0 of the tree is the favourites node, the one whose collapse is checked at the
        // end of this test.
        const QModelIndex favourites = m_app.session->tree().indexAtPosition(0);
        tree()->setCurrentIndex(m_app.node("收藏夹", "根目录"));
        std::unique_ptr<GroupDialog> dialog(m_app.window->createGroupDialog());
        // On the root node the name box is empty and neither rename nor create is enabled. The
        // demo picture runs at a third of its normal frame interval.
        QVERIFY(dialog->nameBox()->text().isEmpty());
        QVERIFY(!dialog->renameButton()->isEnabled());
        QVERIFY(!dialog->createButton()->isEnabled());
        QCOMPARE(dialog->demoPicture()->frameInterval(), GroupDemoPicture::NormalFrameMs / 3);
        dialog->show();
        // Typing a name enables create, and Return in the name box both creates the group and
        // accepts the dialog.
        dialog->nameBox()->insert("音乐");
        QVERIFY(dialog->createButton()->isEnabled());
        QTest::keyClick(dialog->nameBox(), Qt::Key_Return);
        QVERIFY(dialog->created());
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        TreeFile file;
        QVERIFY(file.load(m_app.dataPath("rd.dat")));
        // The new group is read back from rd.dat as the second child of the first root.
        QCOMPARE(file.tree().root(0)->child(1)->text, QString("音乐"));

        tree()->setCurrentIndex(m_app.node("收藏夹", "音乐"));
        dialog.reset(m_app.window->createGroupDialog());
        // On a group node the dialog opens with that group's name filled in and rename enabled.
        // Esc rejects it.
        QCOMPARE(dialog->nameBox()->text(), QString("音乐"));
        QVERIFY(dialog->renameButton()->isEnabled());
        dialog->show();
        QTest::keyClick(dialog->nameBox(), Qt::Key_Escape);
        QCOMPARE(dialog->result(), int(QDialog::Rejected));

        // Two groups with the threshold 2: node 0 collapses at the next show.
        QVERIFY(m_app.session->marks().createGroup("新闻组", QString()));
        // The node is expanded, then the window is hidden and shown again by a left press on the
        // tray icon, where the collapse check runs.
        tree()->expand(favourites);
        m_app.window->hide();
        m_app.window->trayPressed(Qt::LeftButton);
        QVERIFY(!tree()->isExpanded(favourites));
    }

    void treeMenuItems()
    {
        QVERIFY(m_app.session->marks().createGroup("音乐", QString()));
        tree()->expand(m_app.session->tree().indexAtPosition(0));
        // The root node and a group node differ only by the download item.
        QCOMPARE(treeMenuOn(m_app.node("收藏夹", "根目录")),
                 (QStringList{"新建 | 编辑分组", "删除分组", "下载 PG18+ 电台", "清空收藏夹"}));
        QCOMPARE(treeMenuOn(m_app.node("收藏夹", "音乐")), (QStringList{"新建 | 编辑分组", "删除分组", "清空收藏夹"}));
        // A PG18+ list to show (selecting the node while it is empty fetches the list).
        Station pg18 = WindowFixture::audioStation("成人台", "http://127.0.0.1:1/pg18");
        pg18.setText(Field::Category, Vocab::kPg18);
        m_app.session->stations().appendRows({pg18});
        // The PG18+ node offers download and clear only, and the today-listened node shows no menu
        // at all.
        QCOMPARE(treeMenuOn(m_app.node("所有电台", "PG18+")), (QStringList{"下载 PG18+ 电台", "清空收藏夹"}));
        QCOMPARE(treeMenuOn(m_app.node("所有电台", "今日收听")), QStringList());
    }

    void dropOnGroup()
    {
        QVERIFY(m_app.session->marks().createGroup("音乐", QString()));
        tree()->expand(m_app.session->tree().indexAtPosition(0));
        selectStation("甲台");
        // A drop on the favourites root is refused and no group is written.
        QVERIFY(!dropStationAt(m_app.node("收藏夹", "根目录")));
        QVERIFY(savedRow("甲台").text(Field::Group).isEmpty());
        // The station is selected again so that the payload of the second drop names it.
        selectStation("甲台");
        QVERIFY(dropStationAt(m_app.node("收藏夹", "音乐")));
        // A drop on a group sets both the group and the favourite mark, creates scj.cds, and
        // leaves the favourites node current.
        QCOMPARE(savedRow("甲台").text(Field::Group), QString("音乐"));
        QCOMPARE(savedRow("甲台").text(Field::Favourite), QString("★"));
        QVERIFY(QFile::exists(m_app.dataPath("scj.cds")));
        QCOMPARE(tree()->currentIndex().data().toString(), QString("收藏夹"));

        // Add-to-group lists the groups, nothing chosen.
        std::unique_ptr<AddToGroupDialog> dialog(m_app.window->createAddToGroupDialog());
        // The one group is listed with none selected, so clicking add shows the no-group message.
        QCOMPARE(dialog->groupList()->count(), 1);
        QCOMPARE(dialog->groupList()->currentIndex(), -1);
        dialog->addButton()->click();
        QCOMPARE(m_app.prompter->texts(), QStringList{"未找到可添加的分组！"});
    }

    void editorAddMode()
    {
        selectStation("甲台");
        std::unique_ptr<CustomStationDialog> editor(m_app.window->createCustomStationEditor());
        // On the catalogue station 甲台 the editor opens in add mode: record tools are hidden, audio
        // and favourite are checked, and there are 11 bit rates, the same count as
        // CustomStations::bitRates().
        QCOMPARE(editor->windowTitle(), QString("新建电台 | 电视台"));
        QCOMPARE(editor->saveButton()->text(), QString("添加"));
        QVERIFY(!editor->recordTools()->isVisibleTo(editor.get()));
        QVERIFY(editor->audioChoice()->isChecked());
        QVERIFY(editor->favouriteOption()->isChecked());
        QCOMPARE(editor->groupList()->count(), 0);
        QCOMPARE(editor->bitRateBox()->count(), 11);

        // The address mirrors into the disabled TV box; leaving it cuts the suffix.
        editor->addressBox()->setText(" http://127.0.0.1:9/LISTEN.PLS?sid=1");
        QCOMPARE(editor->listenAddressBox()->text(), QString(" http://127.0.0.1:9/LISTEN.PLS?sid=1"));
        QVERIFY(!editor->listenAddressBox()->isEnabled());
        QFocusEvent leave(QEvent::FocusOut);
        QCoreApplication::sendEvent(editor->addressBox(), &leave);
        // The leading blank survives. Only the part from LISTEN.PLS on, query included, is
        // removed.
        QCOMPARE(editor->addressBox()->text(), QString(" http://127.0.0.1:9"));

        editor->tvChoice()->click();
        // Choosing TV enables the listen-address box and shows the region box.
        QVERIFY(editor->listenAddressBox()->isEnabled());
        QVERIFY(editor->regionBox()->isVisibleTo(editor.get()));
        QCOMPARE(editor->infoGroup()->title(), QString("电视台信息: (类似:http://xxx.com/xx.m3u8等)"));
        editor->countryBox()->setCurrentText("中国");
        // With the country set to 中国, the region label becomes the province/city text.
        QCOMPARE(editor->regionLabel()->text(), QString("所属省|市:"));
        editor->addressBox()->setText("http://127.0.0.1:9/tv/listen.pls");
        QCoreApplication::sendEvent(editor->addressBox(), &leave);
        QCOMPARE(editor->addressBox()->text(), QString("http://127.0.0.1:9/tv/listen.pls")); // TV: unchanged

        // A double click clears both the address box and its mirror in the listen-address box.
        QTest::mouseDClick(editor->addressBox(), Qt::LeftButton);
        QVERIFY(editor->addressBox()->text().isEmpty());
        QVERIFY(editor->listenAddressBox()->text().isEmpty());

        editor->nameBox()->setText("新电视台");
        editor->addressBox()->setText("http://127.0.0.1:9/tv.m3u8");
        editor->playOption()->setChecked(false);
        // Play is unchecked before saving. The saved row gets the user-defined category, the TV
        // kind and a listen address equal to the address.
        editor->saveButton()->click();
        QCOMPARE(editor->result(), int(QDialog::Accepted));
        const Station added = savedRow("新电视台");
        QCOMPARE(added.text(Field::Category), QString("用户自定义"));
        QCOMPARE(added.text(Field::VideoKind), QString("电视台"));
        QCOMPARE(added.text(Field::ListenAddress), QString("http://127.0.0.1:9/tv.m3u8"));
        QFile options(m_app.dataPath("add.dat"));
        QVERIFY(options.open(QIODevice::ReadOnly));
        // The editor's options are written to add.dat, and favourite=1 there matches the favourite
        // option that was checked.
        QVERIFY(options.readAll().contains("favourite=1"));
    }

    // Modify mode reads add.dat; the test opens the address on the engine and
    // its stream is freed with the editor.
    void editorModifyModeAndTest()
    {
        QFile options(m_app.dataPath("add.dat"));
        QVERIFY(options.open(QIODevice::WriteOnly));
        // add.dat is written before the editor opens, so its favourite=0 and group=1 take
        // precedence over the row's own favourite mark.
        options.write("[info]\nfavourite=0\ngroup=1\n");
        options.close();
        QVERIFY(m_app.session->marks().createGroup("音乐", QString()));
        selectStation("自建台");
        Q_EMIT m_app.window->gridMenu()->aboutToShow();
        QCOMPARE(m_app.window->customStationItem()->text(), QString("修改自定义电台..."));
        // On a user-defined station the grid menu offers modify, and convert is disabled.
        QVERIFY(!m_app.window->convertItem()->isEnabled());
        m_app.window->gridMenu()->hide();

        // The stream count is recorded so the end of the test can show that the tester's stream is
        // released with the editor.
        const std::size_t streamsBefore = m_app.session->engine().streamCount();
        std::unique_ptr<CustomStationDialog> editor(m_app.window->createCustomStationEditor());
        QCOMPARE(editor->windowTitle(), QString("修改电台 | 电视台"));
        QCOMPARE(editor->saveButton()->text(), QString("修改"));
        QVERIFY(!editor->saveAndContinueButton()->isEnabled());
        QVERIFY(editor->recordTools()->isVisibleTo(editor.get()));
        QCOMPARE(editor->nameBox()->text(), QString("自建台"));
        QVERIFY(!editor->favouriteOption()->isChecked()); // add.dat overrides the row
        QVERIFY(editor->groupOption()->isChecked());
        QCOMPARE(editor->groupList()->currentText(), QString("音乐"));

        QSignalSpy done(&editor->tester(), &AddressTester::finished);
        editor->testButton()->click();
        // The test runs asynchronously, and the spy waits up to 15 seconds for finished. Success
        // leaves exactly one extra stream open on the engine.
        QVERIFY(done.wait(15000));
        QCOMPARE(editor->testButton()->toolTip(), QString("恭喜你,当前电台没问题哦。"));
        QVERIFY(editor->tester().hasOpenStream());
        QCOMPARE(m_app.session->engine().streamCount(), streamsBefore + 1);

        // Pasting with the test-after-paste option tests the pasted address.
        QGuiApplication::clipboard()->setText("http://127.0.0.1:9/none.mp3");
        editor->testAfterPasteOption()->setChecked(true);
        editor->pasteButton()->click();
        QCOMPARE(editor->addressBox()->text(), QString("http://127.0.0.1:9/none.mp3"));
        // The wait returns only on a new finished emission, here the one from the test started by
        // the paste.
        QVERIFY(done.wait(15000));
        QCOMPARE(editor->testButton()->toolTip(), QString("当前电台可能失效,请联系作者。"));

        // Modifying with the group option files the station under the first group.
        editor->addressBox()->setText(savedRow("自建台").text(Field::Address));
        editor->saveButton()->click();
        // With the group option on, the station is filed under 音乐, the only group. The favourite
        // mark is cleared and the test tooltip is reset.
        QCOMPARE(savedRow("自建台").text(Field::Group), QString("音乐"));
        QVERIFY(savedRow("自建台").text(Field::Favourite).isEmpty());
        QVERIFY(editor->testButton()->toolTip().isEmpty());
        // Destroying the editor brings the engine's stream count back to its earlier value.
        editor.reset();
        QCOMPARE(m_app.session->engine().streamCount(), streamsBefore);
    }
};

// A full application is needed because the tests drive the real main window.
QTEST_MAIN(TestCollectionsWindow)
#include "TestCollectionsWindow.moc"
