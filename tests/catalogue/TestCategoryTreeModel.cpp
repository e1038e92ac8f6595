/*
 * Tests CategoryTreeModel against the tree loaded from the seed tree file. It checks the roles and
 * flags the model exposes, lookup by caption and by display position, the filter selection built
 * from a node, and adding, removing and renaming groups under the favourites node. Each test
 * builds its own model and calls setTree with a freshly loaded tree, so no state carries from one
 * test to the next. Two tests attach QAbstractItemModelTester before setTree, so the reset and
 * every later row change are checked against the item-model rules.
 */
#include "catalogue/CategoryTreeModel.h"
#include "catalogue/TreeFile.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace kes;

namespace {

// Loads the seed tree anew on each call. On a load failure qFatal stops the whole run with the
// file's error text, because no test can proceed without this tree.
CategoryTree shippedTree()
{
    TreeFile file;
    if (!file.load(KES_TEST_SEED_DIR "/rd.dat"))
        qFatal("%s", qPrintable(file.errorString()));
    return file.tree();
}

} // namespace

class TestCategoryTreeModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void exposesTheTreeWithItsRoles()
    {
        CategoryTreeModel model;
        // Created before setTree so that the reset caused by loading the tree, and each change
        // after it, is checked for model consistency, with failures reported as QtTest failures.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setTree(shippedTree());
        // The top level holds two rows: row 0 is the favourites node 收藏夹 and row 1 is 所有电台, which
        // has 16 children.
        QCOMPARE(model.rowCount(), 2);
        const QModelIndex all = model.index(1, 0);
        QCOMPARE(all.data().toString(), QString("所有电台"));
        QCOMPARE(model.rowCount(all), 16);
        const QModelIndex tv = model.findFirst("电视台");
        QCOMPARE(tv.parent(), all);
        // The state image number comes from the shipped tree's data: the TV node carries 11 while
        // its first child carries -1.
        QCOMPARE(tv.data(CategoryTreeModel::StateImageRole).toInt(), 11);
        QCOMPARE(model.index(0, 0, tv).data(CategoryTreeModel::StateImageRole).toInt(), -1);
        QCOMPARE(tv.data(CategoryTreeModel::ImageRole).toInt(), 0);
        QCOMPARE(tv.data(CategoryTreeModel::OverlayRole).toInt(), -1);
        QVERIFY(model.flags(tv) & Qt::ItemIsSelectable);
        // The model has one column and two top-level rows, so asking for column 1 or row 2 gives
        // an invalid index rather than reading out of range.
        QVERIFY(!model.index(0, 1).isValid());
        QVERIFY(!model.index(2, 0).isValid());
    }

    void goToNodeFindsTheFirstInDisplayOrder()
    {
        CategoryTreeModel model;
        model.setTree(shippedTree());
        // "英语" is first a language (语种 comes before 外语学习), "北京" a radio region.
        QCOMPARE(model.findFirst("英语").parent().data().toString(), QString("语种"));
        QCOMPARE(model.findFirst("北京").parent().data().toString(), QString("国内电台"));
        QCOMPARE(model.findFirst("新西兰").parent().data().toString(), QString("大洋洲"));
        QVERIFY(!model.findFirst("不存在").isValid());
        QVERIFY(!model.findFirst("英语 ").isValid()); // exact text only

        // Positions count every node depth first in display order: 0 is 收藏夹, 1 is its first child
        // 根目录, and 206 is the last node 电台任务. That makes 207 nodes in all, so 207 and -1 both give
        // invalid indices.
        QCOMPARE(model.indexAtPosition(0).data().toString(), QString("收藏夹"));
        QCOMPARE(model.indexAtPosition(1).data().toString(), QString("根目录"));
        QCOMPARE(model.indexAtPosition(206).data().toString(), QString("电台任务"));
        QVERIFY(!model.indexAtPosition(207).isValid());
        QVERIFY(!model.indexAtPosition(-1).isValid());
        const QModelIndex nz = model.findFirst("新西兰");
        // positionOf and PositionRole invert indexAtPosition: 新西兰 is the next-to-last node, at
        // position 205.
        QCOMPARE(model.positionOf(nz), 205);
        QCOMPARE(nz.data(CategoryTreeModel::PositionRole).toInt(), 205);

        // Every item of the favourites button's shortcut menu reaches a node of the shipped tree.
        for (const QString &caption : NodeRules::shortcutMenuItems())
            QVERIFY2(caption.isEmpty() || model.findFirst(caption).isValid(), qPrintable(caption));
        // Pins the menu at eleven entries; the loop above lets empty captions pass without a
        // lookup.
        QCOMPARE(NodeRules::shortcutMenuItems().size(), 11);
    }

    void selectionUsesTheNodeAndItsParent()
    {
        CategoryTreeModel model;
        model.setTree(shippedTree());
        // The filter field follows the node's parent (here 语种) and the value is the node's own
        // text, with two spaces after the equals sign.
        QCOMPARE(model.selectionFor(model.findFirst("英语")).filterText, QString("语言类型 =  '英语'"));
        const QModelIndex learning = model.findFirst("外语学习");
        // The same caption 英语 as row 1 under 外语学习 filters on 电台类别 instead, so the field is chosen
        // by the parent and not by the caption.
        QCOMPARE(model.selectionFor(model.index(1, 0, learning)).filterText, QString("电台类别 =  '英语'"));
        // Even the favourites root at position 0 yields a non-empty filter text.
        QVERIFY(!model.selectionFor(model.indexAtPosition(0)).filterText->isEmpty());
        QVERIFY(!model.selectionFor(model.findFirst("所有电台")).filtering);
        // An invalid index gives a default-constructed NodeSelection.
        QCOMPARE(model.selectionFor({}), NodeSelection());
    }

    void groupsAreAddedAndRemovedUnderFavourites()
    {
        CategoryTreeModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(!model.addGroup("空树").isValid()); // no node 0 yet
        model.setTree(shippedTree());
        // The spies are attached after setTree, so their counts reflect only the group changes
        // below.
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

        const QModelIndex jazz = model.addGroup("爵士");
        const QModelIndex news = model.addGroup("新闻");
        QCOMPARE(inserted.size(), 2);
        QCOMPARE(jazz.parent(), model.indexAtPosition(0));
        // New groups are appended after the existing children of 收藏夹: 根目录 holds row 0, so 爵士 lands
        // at row 1 and 新闻 at row 2.
        QCOMPARE(jazz.row(), 1);
        QCOMPARE(news.row(), 2);
        // The 207 shipped nodes plus the two new groups.
        QCOMPARE(model.tree().nodeCount(), 209);
        QVERIFY(model.isGroup(jazz));
        // A group's filter uses the field 电台分组.
        QCOMPARE(model.selectionFor(news).filterText, QString("电台分组 =  '新闻'"));
        QCOMPARE(model.findFirst("新闻"), news); // groups come first in display order

        // Only added groups count as groups. removeGroup refuses 根目录, the favourites node itself,
        // a category node and an invalid index, and none of these refusals emits rowsRemoved.
        QVERIFY(!model.isGroup(model.indexAtPosition(1))); // 根目录
        QVERIFY(!model.removeGroup(model.indexAtPosition(1)));
        QVERIFY(!model.removeGroup(model.indexAtPosition(0)));
        QVERIFY(!model.removeGroup(model.findFirst("流派")));
        QVERIFY(!model.removeGroup({}));
        QCOMPARE(removed.size(), 0);

        QVERIFY(model.removeGroup(jazz));
        QCOMPARE(removed.size(), 1);
        // After 爵士 is removed, 收藏夹 holds 根目录 and 新闻. A fresh index is read because the stored news
        // index was taken before the removal.
        QCOMPARE(model.rowCount(model.indexAtPosition(0)), 2);
        QCOMPARE(model.index(1, 0, model.indexAtPosition(0)).data().toString(), QString("新闻"));
        // Group names are limited to 255 characters: 256 are refused and 255 are accepted.
        QVERIFY(!model.addGroup(QString(256, 'x')).isValid());
        QVERIFY(model.addGroup(QString(255, 'x')).isValid());
    }

    void renameAndDisabledNodes()
    {
        CategoryTreeModel model;
        model.setTree(shippedTree());
        const QModelIndex group = model.addGroup("旧名");
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // setData with the default role renames the node and emits exactly one dataChanged. No
        // rows move, so the index group stays usable.
        QVERIFY(model.setData(group, "新名"));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(group.data().toString(), QString("新名"));
        // An over-long name is refused and the previous name is kept.
        QVERIFY(!model.renameNode(group, QString(256, 'x')));
        QCOMPARE(group.data().toString(), QString("新名"));

        // A one-node tree built by hand: appendRoot returns the new node, whose enabled flag is
        // then cleared.
        CategoryTree tree;
        tree.appendRoot("关闭")->enabled = false;
        model.setTree(std::move(tree));
        // A disabled node gets no flags at all, not even selectable or enabled.
        QCOMPARE(model.flags(model.index(0, 0)), Qt::NoItemFlags);
        QCOMPARE(model.index(0, 0).data(CategoryTreeModel::EnabledRole).toBool(), false);
    }
};

QTEST_GUILESS_MAIN(TestCategoryTreeModel)
#include "TestCategoryTreeModel.moc"
