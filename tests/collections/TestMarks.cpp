// Favourites, groups and the listened-today marks on a small table and tree:
// the toggle's three cases, the clears, group create / rename / delete with
// rd.dat and scj.cds read back from disk, add-to-group, the drop targets, the
// tree menu's rules and the auto-collapse threshold.

#include "catalogue/CategoryTreeModel.h"
#include "catalogue/StationTable.h"
#include "catalogue/TreeFile.h"
#include "collections/Marks.h"
#include "platform/Paths.h"
#include "support/RecordingPrompter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kes;

namespace {

// The favourite mark; other text in the same field, such as ☆, is treated by the toggle as neither
// marked nor unmarked.
const QString Star = QStringLiteral("★");

// Each row gets category 新闻 and an address ending in its name, so addresses are distinct. Empty
// optional arguments are not written at all, which leaves those fields unset rather than set to
// empty text.
Station row(const QString &name, const QString &favourite = {}, const QString &group = {}, const QString &listened = {})
{
    Station s;
    s.setText(Field::Name, name);
    s.setText(Field::Category, QStringLiteral("新闻"));
    s.setText(Field::Address, QStringLiteral("http://127.0.0.1:9/") + name);
    if (!favourite.isEmpty())
        s.setText(Field::Favourite, favourite);
    if (!group.isEmpty())
        s.setText(Field::Group, group);
    if (!listened.isEmpty())
        s.setText(Field::Custom1, listened);
    return s;
}

// groupsOnDisk reads root 0, so 收藏夹 must stay the first root; its children are 根目录 plus the groups
// 音乐 and 新闻组. The second root supplies non-group nodes: PG18+ directly under it and 摇滚 one level
// deeper.
CategoryTree fixtureTree()
{
    CategoryTree tree;
    TreeNode *favourites = tree.appendRoot(QStringLiteral("收藏夹"));
    favourites->appendChild(QStringLiteral("根目录"));
    favourites->appendChild(QStringLiteral("音乐"));
    favourites->appendChild(QStringLiteral("新闻组"));
    TreeNode *all = tree.appendRoot(QStringLiteral("所有电台"));
    all->appendChild(QStringLiteral("PG18+"));
    all->appendChild(QStringLiteral("流派"))->appendChild(QStringLiteral("摇滚"));
    return tree;
}

} // namespace

class TestMarks : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Answers queued here are consumed by the questions asked during a test; the shown texts and
    // beeps are read back by the checks.
    std::unique_ptr<RecordingPrompter> m_prompter;
    std::unique_ptr<StationTable> m_table;
    std::unique_ptr<CategoryTreeModel> m_tree;
    std::unique_ptr<Marks> m_marks;
    // Collects each goToNodeRequested text in emission order; cleared in init.
    QStringList m_nodesRequested;

    QString path(const QString &name) const { return m_dir->filePath(name); }
    // The rows as saved in rd.cds.
    std::vector<Station> savedRows() const
    {
        StationTable saved;
        // A fresh table loaded from rd.cds, so checks see what was written to disk rather than
        // m_table's memory; a failed load gives no rows.
        return saved.load(path("rd.cds")) ? saved.rows() : std::vector<Station>{};
    }
    QStringList savedNames(const QString &file) const
    {
        StationTable saved;
        // A failed load returns a sentinel name, so a comparison against an expected list fails
        // visibly instead of matching an empty list.
        if (!saved.load(path(file)))
            return {QStringLiteral("<no file>")};
        QStringList names;
        for (const Station &s : saved.rows())
            names.append(s.text(Field::Name));
        return names;
    }
    QStringList groupsOnDisk() const
    {
        TreeFile file;
        if (!file.load(path("rd.dat")))
            return {QStringLiteral("<no file>")};
        QStringList names;
        // The groups are the children of the favourites root, and 根目录 is listed among them.
        const TreeNode *favourites = file.tree().root(0);
        for (int i = 0; i < favourites->childCount(); ++i)
            names.append(favourites->child(i)->text);
        return names;
    }
    QModelIndex node(const QString &text) const { return m_tree->findFirst(text); }
    // Despite the name, this searches m_table's in-memory rows. An unknown name returns a static
    // empty Station, so the returned reference stays valid.
    const Station &saved(const QString &name)
    {
        static Station none;
        for (const Station &s : m_table->rows())
            if (s.text(Field::Name) == name)
                return s;
        return none;
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        qputenv("KESTRUNE_DATA_DIR", m_dir->path().toLocal8Bit());
        m_prompter = std::make_unique<RecordingPrompter>();
        StationTable seed;
        seed.setRows(
            {row("甲"), row("乙", Star, "音乐"), row("丙", Star), row("丁", {}, "新闻组", "今日收听"), row("戊", "☆")});
        QVERIFY(seed.saveAs(path("rd.cds")));
        m_table = std::make_unique<StationTable>();
        QVERIFY(m_table->load(path("rd.cds")));
        m_tree = std::make_unique<CategoryTreeModel>();
        m_tree->setTree(fixtureTree());
        // Marks saves the tree only through this callback, which writes rd.dat; tests that expect
        // no save check that rd.dat does not exist.
        m_marks = std::make_unique<Marks>(*m_table, *m_tree, [this] {
            TreeFile file;
            return file.save(path("rd.dat"), m_tree->tree());
        });
        m_nodesRequested.clear();
        connect(m_marks.get(), &Marks::goToNodeRequested, this, [this](const QString &t) { m_nodesRequested << t; });
    }
    void cleanup()
    {
        // Marks holds references to the table and tree, so it is destroyed before init replaces
        // them and before the folder its callback writes into goes away.
        m_marks.reset();
        m_prompter.reset();
        m_dir.reset();
    }

    void toggle_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("favourite");
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("recNoAfter");
        // Outcomes are stored as int, so QTest needs no metatype for the enum. Removing the mark
        // sends the current row back to 1.
        QTest::addRow("marked: unmarked, view from its start") << "丙" << int(Marks::Toggle::Removed) << ""
                                                               << "" << 1;
        QTest::addRow("marked in a group loses both") << "乙" << int(Marks::Toggle::Removed) << ""
                                                      << "" << 1;
        // 丁 is row 4 and stays current after being marked, and it keeps its group 新闻组.
        QTest::addRow("unmarked: marked, row stays selected") << "丁" << int(Marks::Toggle::Added) << "★"
                                                              << "新闻组" << 4;
        // ☆ is neither removed nor replaced, yet the current row still returns to 1.
        QTest::addRow("other text unchanged, back to row 1") << "戊" << int(Marks::Toggle::Unchanged) << "☆"
                                                             << "" << 1;
    }
    void toggle()
    {
        QFETCH(QString, name);
        QFETCH(int, outcome);
        QFETCH(QString, favourite);
        QFETCH(QString, group);
        QFETCH(int, recNoAfter);
        // The toggle acts on the current row, so locate must succeed first.
        QVERIFY(m_table->locate(name));
        QCOMPARE(int(m_marks->toggleFavourite()), outcome);
        QCOMPARE(m_table->recNo(), recNoAfter);
        for (const Station &s : savedRows()) {
            if (s.text(Field::Name) == name) {
                QCOMPARE(s.text(Field::Favourite), favourite);
                QCOMPARE(s.text(Field::Group), group);
            }
        }
    }

    // Adding the favourite back after removing it puts the station in "根目录"
    // (no group), not back in its old group.
    void toggleTwiceLeavesTheGroup()
    {
        // The first toggle moves the current row to 1, so 乙 has to be located again before the
        // second toggle.
        QVERIFY(m_table->locate("乙"));
        m_marks->toggleFavourite();
        QVERIFY(m_table->locate("乙"));
        QCOMPARE(m_marks->toggleFavourite(), Marks::Toggle::Added);
        QCOMPARE(saved("乙").text(Field::Favourite), Star);
        QVERIFY(saved("乙").text(Field::Group).isEmpty());
    }

    void toggleOnEmptyViewChangesNothing()
    {
        // A filter that matches no row leaves the view with no current row to toggle.
        QVERIFY(m_table->setFilter("电台名称 = '无'"));
        m_table->setFiltered(true);
        // The file's bytes are captured beforehand to prove the call leaves rd.cds byte-for-byte
        // unchanged.
        const QByteArray before = [&] {
            QFile f(path("rd.cds"));
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        QCOMPARE(m_marks->toggleFavourite(), Marks::Toggle::NoRow);
        QFile f(path("rd.cds"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }

    void clearFavourites_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("cleared");
        QTest::addColumn<QStringList>("messages");
        // With confirm, a question is asked and a beep sounds; without it there is no question,
        // and a done message is shown instead.
        QTest::addRow("drop-down, OK") << true << int(Prompter::Answer::Ok) << true << QStringList{"是否清空收藏夹?"};
        QTest::addRow("drop-down, cancel")
            << true << int(Prompter::Answer::Cancel) << false << QStringList{"是否清空收藏夹?"};
        QTest::addRow("menus, no question")
            << false << int(Prompter::Answer::Ok) << true << QStringList{"收藏夹已清空！"};
    }
    void clearFavourites()
    {
        QFETCH(bool, confirm);
        QFETCH(int, answer);
        QFETCH(bool, cleared);
        QFETCH(QStringList, messages);
        // The view is filtered to starred rows; a completed clear turns filtering off, while a
        // cancel leaves it on.
        m_table->setFilter("收藏 = '★'");
        m_table->setFiltered(true);
        // An answer is queued in every row, though in the no-question row nothing consumes it.
        m_prompter->answers.enqueue(Prompter::Answer(answer));
        QCOMPARE(m_marks->clearFavourites(confirm), cleared);
        QCOMPARE(m_prompter->texts(), messages);
        QCOMPARE(m_prompter->beeps.size(), confirm ? 1 : 0);
        QCOMPARE(m_table->isFiltered(), !cleared);
        int marked = 0;
        for (const Station &s : savedRows())
            marked += s.text(Field::Favourite) == Star;
        // 2 means 乙 and 丙 still hold the star after a cancel.
        QCOMPARE(marked, cleared ? 0 : 2);
        // Groups stay: a grouped station still shows under "收藏夹".
        QCOMPARE(saved("乙").text(Field::Group), QString("音乐"));
        // A clear empties the favourite field even when it holds ☆ rather than the star.
        QCOMPARE(saved("戊").text(Field::Favourite), cleared ? QString() : QString("☆"));
    }

    void clearGroupsAndHistory()
    {
        m_marks->clearGroups();
        for (const Station &s : savedRows())
            QVERIFY(s.text(Field::Group).isEmpty());
        QCOMPARE(saved("乙").text(Field::Favourite), Star);
        // 根目录, 音乐 and 新闻组 remain under 收藏夹.
        QCOMPARE(m_tree->rowCount(node("收藏夹")), 3); // the group nodes stay
        QVERIFY(m_prompter->messages.isEmpty());

        m_marks->clearListenedToday(true);
        for (const Station &s : savedRows())
            QVERIFY(s.text(Field::Custom1).isEmpty());
        QCOMPARE(m_prompter->texts(), QStringList{"今日收听列表已清空！"});
        // Across the two clears, navigation to 收藏夹 was requested twice.
        QCOMPARE(m_nodesRequested, (QStringList{"收藏夹", "收藏夹"}));
        QVERIFY(!m_table->isFiltered());
    }

    void createGroup_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addRow("empty") << "根目录"
                               << ""
                               << "分组名不能为空!";
        // Choosing the name the dialog opened with is refused, just as choosing 根目录 is.
        QTest::addRow("the opening name") << "音乐"
                                          << "音乐"
                                          << "分组名不能重名或者设为根目录!";
        QTest::addRow("根目录") << "音乐"
                                << "根目录"
                                << "分组名不能重名或者设为根目录!";
        // When the dialog is opened from 根目录, a name equal to an existing group is accepted, so
        // the tree ends with 音乐 listed twice.
        QTest::addRow("another group's name") << "根目录"
                                              << "音乐"
                                              << "";
        QTest::addRow("new name") << "音乐"
                                  << "体育"
                                  << "";
    }
    void createGroup()
    {
        QFETCH(QString, selected);
        QFETCH(QString, name);
        QFETCH(QString, message);
        // Opened from 根目录, the dialog disables rename and leaves the box empty; opened from a
        // group, the box starts with that group's name.
        const Marks::GroupDialogStart start = Marks::groupDialogStart(selected);
        QCOMPARE(start.renameEnabled, selected != "根目录");
        QCOMPARE(start.boxText, selected == "根目录" ? QString() : selected);
        const bool created = m_marks->createGroup(name, start.openingName);
        QCOMPARE(created, message.isEmpty());
        QCOMPARE(m_prompter->texts(), message.isEmpty() ? QStringList() : QStringList{message});
        if (created) {
            // A created group is appended after the existing ones and saved to rd.dat; groupNames
            // leaves out 根目录.
            QCOMPARE(groupsOnDisk(), (QStringList{"根目录", "音乐", "新闻组", name}));
            QCOMPARE(m_marks->groupNames(), (QStringList{"音乐", "新闻组", name}));
        } else {
            // A refused name must not trigger the save callback.
            QVERIFY(!QFile::exists(path("rd.dat")));
        }
    }

    // The snapshot decides which stations follow a rename.
    void renameWithSnapshot()
    {
        // The snapshot writes the starred rows, 乙 and 丙, to scj.cds.
        QVERIFY(m_marks->writeSnapshot());
        QCOMPARE(savedNames("scj.cds"), (QStringList{"乙", "丙"}));
        // 乙 loses its mark after the snapshot; a new station joins the group.
        QVERIFY(m_table->locate("乙"));
        m_table->setNull(Field::Favourite);
        QVERIFY(m_table->locate("甲"));
        m_table->setText(Field::Group, "音乐");
        QVERIFY(m_table->commit());

        // The refused rename is checked before the valid one, so only that one message is
        // recorded.
        QVERIFY(!m_marks->renameGroup(node("音乐"), "根目录", "音乐"));
        QCOMPARE(m_prompter->texts(), QStringList{"分组名不能设为根目录或者为空！"});
        QVERIFY(m_marks->renameGroup(node("音乐"), "流行", "音乐"));
        QVERIFY(node("流行").isValid());
        // The rename restores the favourite fields of the stations listed in the snapshot, which
        // re-marks 乙 even though its star was removed after the snapshot.
        QCOMPARE(saved("乙").text(Field::Favourite), Star);        // re-marked from the snapshot
        QCOMPARE(saved("乙").text(Field::Group), QString("流行")); // renamed
        QCOMPARE(saved("甲").text(Field::Group), QString("音乐")); // not in the snapshot
        // The tree file waits for the next save.
        QVERIFY(!QFile::exists(path("rd.dat")));
    }

    void renameWithoutSnapshotChangesOnlyTheNode()
    {
        // With no snapshot written, the station rows keep the old group name and only the tree
        // node changes.
        QVERIFY(m_marks->renameGroup(node("音乐"), "流行", "音乐"));
        QVERIFY(node("流行").isValid());
        QCOMPARE(saved("乙").text(Field::Group), QString("音乐"));
    }

    void deleteGroup()
    {
        // The first delete's question is answered Cancel, so the group and rd.dat are left
        // untouched.
        m_prompter->answers.enqueue(Prompter::Answer::Cancel);
        m_marks->deleteGroup(node("音乐"));
        QVERIFY(node("音乐").isValid());
        QVERIFY(!QFile::exists(path("rd.dat")));

        // 根目录 is refused with a message before any question is asked.
        m_marks->deleteGroup(node("根目录"));
        QCOMPARE(m_prompter->texts().last(), QString("收藏夹根目录不能删除！"));
        QVERIFY(node("根目录").isValid());

        m_prompter->messages.clear();
        m_marks->deleteGroup(node("音乐"));
        QCOMPARE(m_prompter->texts(), QStringList{"是否删除此分组？(仅删除分组,电台内容不会删除)"});
        QCOMPARE(groupsOnDisk(), (QStringList{"根目录", "新闻组"}));
        QCOMPARE(saved("乙").text(Field::Group), QString("音乐")); // stations keep the name
        // Three beeps over the three delete calls: the cancelled question, the refusal, and the
        // confirmed question.
        QCOMPARE(m_prompter->beeps.size(), 3);
    }

    void addToGroupAndDrop()
    {
        // An empty group name is refused, and scj.cds is not written.
        m_marks->addToGroup(QString());
        QCOMPARE(m_prompter->texts(), QStringList{"未找到可添加的分组！"});
        QVERIFY(!QFile::exists(path("scj.cds")));

        // Add-to-group files the row without marking it.
        QVERIFY(m_table->locate("甲"));
        // Adding to a group rewrites scj.cds with the starred rows only, and rd.cds still holds
        // five rows, so no row is added or lost.
        m_marks->addToGroup("新闻组");
        QCOMPARE(saved("甲").text(Field::Group), QString("新闻组"));
        QVERIFY(saved("甲").text(Field::Favourite).isEmpty());
        QCOMPARE(savedNames("scj.cds"), (QStringList{"乙", "丙"}));
        QCOMPARE(savedRows().size(), size_t(5));
        QCOMPARE(savedNames("rd.cds").size(), 5);

        // A drop marks it too.
        QVERIFY(m_table->locate("甲"));
        // A drop both files and marks the row, so 甲 now appears in the snapshot file too.
        QVERIFY(m_marks->dropOnGroup(node("音乐")));
        QCOMPARE(saved("甲").text(Field::Group), QString("音乐"));
        QCOMPARE(savedNames("scj.cds"), (QStringList{"甲", "乙", "丙"}));
        QVERIFY(!m_marks->dropOnGroup(node("根目录")));
    }

    void dropTargets_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        // Only groups directly under 收藏夹 other than 根目录 accept drops.
        QTest::addRow("group") << "音乐" << true;
        QTest::addRow("根目录") << "根目录" << false;
        QTest::addRow("收藏夹") << "收藏夹" << false;
        QTest::addRow("outside the favourites") << "PG18+" << false;
        QTest::addRow("deeper node") << "摇滚" << false;
    }
    void dropTargets()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QCOMPARE(m_marks->acceptsDrop(node(text)), accepted);
    }

    void treeMenu_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("groupItems");
        QTest::addColumn<bool>("pg18");
        // 根目录 gets both the group items and the PG18+ download; PG18+ gets only the download;
        // roots and deeper nodes open no menu.
        QTest::addRow("group") << "音乐" << true << true << false;
        QTest::addRow("根目录") << "根目录" << true << true << true;
        QTest::addRow("PG18+") << "PG18+" << true << false << true;
        QTest::addRow("收藏夹 (a root)") << "收藏夹" << false << false << false;
        QTest::addRow("other node") << "摇滚" << false << false << false;
    }
    void treeMenu()
    {
        QFETCH(QString, text);
        QFETCH(bool, opens);
        QFETCH(bool, groupItems);
        QFETCH(bool, pg18);
        const Marks::TreeMenu menu = m_marks->treeMenuFor(node(text));
        QCOMPARE(menu.opens, opens);
        QCOMPARE(menu.groupItems, groupItems);
        QCOMPARE(menu.pg18Download, pg18);
    }

    void autoCollapse_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("threshold");
        QTest::addColumn<int>("children");
        // The child count includes 根目录, so 4 children means 3 groups. With threshold 4 and 3
        // groups, the favourites stay expanded; 4 groups collapse; with threshold 2, 2 groups
        // already collapse.
        QTest::addColumn<int>("expanded"); // -1: left alone
        QTest::addRow("off") << false << "4" << 9 << -1;
        QTest::addRow("three groups of four") << true << "4" << 4 << 1;
        QTest::addRow("four groups of four") << true << "4" << 5 << 0;
        QTest::addRow("two groups of two") << true << "2" << 3 << 0;
    }
    void autoCollapse()
    {
        QFETCH(bool, on);
        QFETCH(QString, threshold);
        QFETCH(int, children);
        QFETCH(int, expanded);
        const std::optional<bool> result = Marks::favouritesExpanded(on, threshold, children);
        // When the feature is off, favouritesExpanded returns no value; that case is mapped to -1
        // here.
        QCOMPARE(result ? int(*result) : -1, expanded);
    }
};

QTEST_GUILESS_MAIN(TestMarks)
#include "TestMarks.moc"
