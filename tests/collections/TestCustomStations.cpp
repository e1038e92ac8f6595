// User-defined stations: the editor's address checks and aids, save and
// save-and-continue with their different values, overwrite, modify of a row
// with an unknown type, add.dat, the record moves and the grid's deletes.

#include "catalogue/StationTable.h"
#include "collections/CustomStations.h"
#include "collections/EditorOptions.h"
#include "support/RecordingPrompter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kes;

namespace {

// Builds a row whose address is derived from the name and whose bit rate is 128kbps. The kind
// defaults to 普通电台.
Station row(const QString &name, const QString &category, const QString &kind = QStringLiteral("普通电台"))
{
    Station s;
    s.setText(Field::Name, name);
    s.setText(Field::Category, category);
    s.setText(Field::StationKind, kind);
    s.setText(Field::Address, QStringLiteral("http://127.0.0.1:9/") + name);
    s.setText(Field::BitRate, QStringLiteral("128kbps"));
    return s;
}

// Any draft field not set here keeps its StationDraft default.
StationDraft draft(const QString &name, const QString &address)
{
    StationDraft d;
    d.name = name;
    d.address = address;
    d.country = QStringLiteral("中国");
    d.language = QStringLiteral("华语");
    d.bitRate = QStringLiteral("192kbps");
    return d;
}

} // namespace

class TestCustomStations : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<RecordingPrompter> m_prompter;
    std::unique_ptr<StationTable> m_table;
    std::unique_ptr<CustomStations> m_stations;
    QStringList m_nodes;

    std::vector<Station> savedRows() const
    {
        StationTable saved;
        // An empty vector is also returned if rd.cds fails to load, so a count of zero could come
        // from a missing file too.
        return saved.load(m_dir->filePath("rd.cds")) ? saved.rows() : std::vector<Station>{};
    }
    // Returns the first saved row with the given name, or nullopt if there is none.
    std::optional<Station> saved(const QString &name) const
    {
        for (const Station &s : savedRows())
            if (s.text(Field::Name) == name)
                return s;
        return std::nullopt;
    }

private Q_SLOTS:
    void init()
    {
        // Each test gets a fresh directory and four rows: one catalogue station (新闻) and three
        // user-defined ones, one of them with a kind the editor does not offer.
        m_dir = std::make_unique<QTemporaryDir>();
        m_prompter = std::make_unique<RecordingPrompter>();
        StationTable seed;
        seed.setRows({row("目录台", "新闻"), row("自建一", "用户自定义"), row("怪类型", "用户自定义", "rtmp | m3u8"),
                      row("自建二", "用户自定义")});
        // The seed is saved, then loaded into m_table, so CustomStations works on a table backed
        // by rd.cds in the directory.
        QVERIFY(seed.saveAs(m_dir->filePath("rd.cds")));
        m_table = std::make_unique<StationTable>();
        QVERIFY(m_table->load(m_dir->filePath("rd.cds")));
        m_stations = std::make_unique<CustomStations>(*m_table);
        m_nodes.clear();
        // Records every node name CustomStations asks to go to, so tests can check where each save
        // or delete leads.
        connect(m_stations.get(), &CustomStations::goToNodeRequested, this, [this](const QString &t) { m_nodes << t; });
    }
    void cleanup()
    {
        m_stations.reset();
        m_prompter.reset();
        m_dir.reset();
    }

    // Save accepts http in any letter case, a leading blank, mms, rtmp, rtsp and rtp.
    // Save-and-continue also refuses rtsp and rtp. ftp, a missing scheme and an empty string are
    // refused by both.
    void addressChecks_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("save");
        QTest::addColumn<bool>("saveAndContinue");
        QTest::addRow("http") << "http://a.cn/s" << true << true;
        QTest::addRow("capital HTTPS") << "HTTPS://a.cn/s" << true << true;
        QTest::addRow("leading blank") << " http://a.cn/s" << true << true;
        QTest::addRow("mms") << "mms://a.cn/s" << true << true;
        QTest::addRow("rtmp") << "rtmp://a.cn/live" << true << true;
        QTest::addRow("rtsp") << "rtsp://a.cn/s" << true << false;
        QTest::addRow("rtp") << "rtp://a.cn/s" << true << false;
        QTest::addRow("ftp") << "ftp://a.cn/s" << false << false;
        QTest::addRow("no scheme") << "a.cn/s" << false << false;
        QTest::addRow("empty") << "" << false << false;
    }
    void addressChecks()
    {
        QFETCH(QString, address);
        QFETCH(bool, save);
        QFETCH(bool, saveAndContinue);
        // The second argument is false for save and true for save-and-continue.
        QCOMPARE(CustomStations::addressAccepted(address, false), save);
        QCOMPARE(CustomStations::addressAccepted(address, true), saveAndContinue);
    }

    void listenSuffix_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("result");
        QTest::addRow("suffix") << "http://h.cn:8000/listen.pls"
                                << "http://h.cn:8000";
        QTest::addRow("capitals and query") << "http://h.cn/LISTEN.PLS?sid=1"
                                            << "http://h.cn";
        QTest::addRow("first occurrence") << "http://h.cn/a/Listen.pls/listen.pls"
                                          << "http://h.cn/a";
        QTest::addRow("other playlist") << "http://h.cn/live.pls"
                                        << "http://h.cn/live.pls";
    }
    void listenSuffix()
    {
        QFETCH(QString, address);
        QFETCH(QString, result);
        QCOMPARE(CustomStations::withoutListenSuffix(address), result);
    }

    void pickListsAndLabels()
    {
        QCOMPARE(CustomStations::bitRates().size(), 11);
        QCOMPARE(CustomStations::bitRates().last(), QString("1080p"));
        QCOMPARE(CustomStations::languages().size(), 71);
        QCOMPARE(CustomStations::languages().first(), QString("华语"));
        QCOMPARE(CustomStations::languages().last(), QString("阿尔巴尼亚语"));
        // One country name appears twice, and the total of 170 includes that duplicate.
        QCOMPARE(CustomStations::countries().size(), 170);
        QCOMPARE(CustomStations::countries().first(), QString("中国"));
        QCOMPARE(CustomStations::countries().count("特克斯和凯科斯群岛"), 2);
        QCOMPARE(CustomStations::regionLabel("中国"), QString("所属省|市:"));
        QCOMPARE(CustomStations::regionLabel("日本"), QString("所属地域:"));
    }

    // "添加" takes an empty name and trims what it appends; save and continue
    // refuses the same input, and always stores 32kbps.
    void saveAndSaveAndContinue()
    {
        // A draft with an empty name is refused by save-and-continue, which shows the empty-input
        // message.
        StationDraft d = draft("", "  http://127.0.0.1:9/new ");
        QCOMPARE(m_stations->saveAndContinue(d, CustomStations::Mode::Add), CustomStations::Saved::Refused);
        QCOMPARE(m_prompter->texts(), QStringList{"电台名称和地址不能为空，请重新输入。"});
        // Save accepts the same draft and trims the address.
        QCOMPARE(m_stations->save(d, CustomStations::Mode::Add), CustomStations::Saved::Saved);
        const std::optional<Station> added = saved("");
        QVERIFY(added);
        QCOMPARE(added->text(Field::Address), QString("http://127.0.0.1:9/new"));
        // The added row is user-defined, marked favourite, keeps the draft's 192kbps and the
        // default kind, and leads to the favourites node.
        QCOMPARE(added->text(Field::Category), QString("用户自定义"));
        QCOMPARE(added->text(Field::Favourite), QString("★"));
        QCOMPARE(added->text(Field::BitRate), QString("192kbps"));
        QCOMPARE(added->text(Field::StationKind), QString("普通电台"));
        QCOMPARE(m_nodes, QStringList{"收藏夹"});

        d.name = "  新台  ";
        d.address = "rtsp://127.0.0.1:9/x";
        // rtsp passes save's check but not save-and-continue's, and the refusal message differs
        // from save's.
        QCOMPARE(m_stations->saveAndContinue(d, CustomStations::Mode::Add), CustomStations::Saved::Refused);
        QCOMPARE(m_prompter->texts().last(),
                 QString("电台必须要以http://,mms://或者rtmp://等字符开头,请重新检查输入。"));
        d.address = "http://127.0.0.1:9/x";
        d.favourite = false;
        d.type = StationDraft::Tv;
        QCOMPARE(m_stations->saveAndContinue(d, CustomStations::Mode::Add), CustomStations::Saved::Saved);
        const std::optional<Station> next = saved("新台");
        QVERIFY(next);
        // 32kbps is stored even though the draft says 192kbps. The TV type and the cleared
        // favourite option carry through, and the user-defined node is requested.
        QCOMPARE(next->text(Field::BitRate), QString("32kbps"));
        QCOMPARE(next->text(Field::VideoKind), QString("电视台"));
        QVERIFY(next->text(Field::Favourite).isEmpty());
        QCOMPARE(m_nodes.last(), QString("用户自定义"));

        d.address = "www.example.cn";
        // An address without a scheme is refused by save with its own message. Two beeps have been
        // recorded by this point.
        QCOMPARE(m_stations->save(d, CustomStations::Mode::Add), CustomStations::Saved::Refused);
        QCOMPARE(m_prompter->texts().last(), QString("播放地址必须要以http://、mms://等字符开头,请重新输入。"));
        QCOMPARE(m_prompter->beeps.size(), 2);
    }

    void overwrite()
    {
        StationDraft d = draft("目录台", "http://127.0.0.1:9/other");
        d.overwrite = true;
        d.inGroup = true;
        d.group = "音乐";
        // With overwrite on, the existing 目录台 row is updated in place: the count stays at 4, the
        // category stays 新闻, and the address and group come from the draft.
        QCOMPARE(m_stations->save(d, CustomStations::Mode::Add), CustomStations::Saved::Saved);
        QCOMPARE(savedRows().size(), size_t(4));
        QCOMPARE(saved("目录台")->text(Field::Category), QString("新闻")); // stays a catalogue station
        QCOMPARE(saved("目录台")->text(Field::Address), QString("http://127.0.0.1:9/other"));
        QCOMPARE(saved("目录台")->text(Field::Group), QString("音乐"));

        d.name = "没有这台";
        // With a name that matches no row, the result is still Saved, but the not-found message is
        // shown and nothing is added.
        QCOMPARE(m_stations->save(d, CustomStations::Mode::Add), CustomStations::Saved::Saved);
        QCOMPARE(m_prompter->texts(), QStringList{"未找到原始纪录！"});
        QCOMPARE(savedRows().size(), size_t(4));
    }

    // A row of a type the editor does not offer opens with none chosen and
    // keeps its type when modified; modify writes untrimmed and keeps the bit
    // rate on save and continue.
    void modifyKeepsAnUnknownType()
    {
        QVERIFY(m_table->locate("怪类型"));
        QCOMPARE(m_stations->modeForCurrent(), CustomStations::Mode::Modify);
        // Loading the current row gives NoType and the row's own bit rate.
        StationDraft d = m_stations->loadCurrent(StationDraft());
        QCOMPARE(d.type, int(StationDraft::NoType));
        QCOMPARE(d.bitRate, QString("128kbps"));
        d.weibo = " weibo.cn ";
        d.bitRate = "64kbps";
        // The blank-padded weibo is stored as it is, while the draft's 64kbps is ignored in favour
        // of the row's 128kbps. The count of 4 shows that modify added no row.
        QCOMPARE(m_stations->saveAndContinue(d, CustomStations::Mode::Modify), CustomStations::Saved::Saved);
        const std::optional<Station> s = saved("怪类型");
        QCOMPARE(s->text(Field::StationKind), QString("rtmp | m3u8"));
        QCOMPARE(s->text(Field::Weibo), QString(" weibo.cn "));
        QCOMPARE(s->text(Field::BitRate), QString("128kbps"));
        QCOMPARE(savedRows().size(), size_t(4));
    }

    void records()
    {
        m_table->first();
        // At the first row, previousRecord fails with a message, while nextRecord succeeds. At the
        // last row, nextRecord fails.
        QVERIFY(!m_stations->previousRecord());
        QCOMPARE(m_prompter->texts(), QStringList{"已经是第一条内容！"});
        QVERIFY(m_stations->nextRecord()); // 自建一 is user-defined
        m_table->last();
        QVERIFY(!m_stations->nextRecord());
        QCOMPARE(m_prompter->texts().last(), QString("已经是最后一条内容！"));
        m_table->first();
        // The first row, 目录台, is a catalogue station, so the mode is Add.
        QCOMPARE(m_stations->modeForCurrent(), CustomStations::Mode::Add);
    }

    void gridCommands()
    {
        // Convert: only the category changes.
        QVERIFY(m_table->locate("目录台"));
        m_stations->convertCurrent();
        QCOMPARE(saved("目录台")->text(Field::Category), QString("用户自定义"));
        QCOMPARE(saved("目录台")->text(Field::BitRate), QString("128kbps"));

        // Delete any station, after the question.
        m_prompter->answers.enqueue(Prompter::Answer::Cancel);
        // The queued Cancel makes the first delete leave the row in place. The second call removes
        // it.
        QVERIFY(m_table->locate("自建一"));
        m_stations->deleteStation();
        QCOMPARE(savedRows().size(), size_t(4));
        QVERIFY(m_table->locate("自建一"));
        m_stations->deleteStation();
        QVERIFY(!saved("自建一"));

        // After the convert and the delete, the three remaining rows are all user-defined, so
        // deleting every custom station empties the file and leads to the favourites node.
        m_stations->deleteAllCustom();
        QVERIFY(savedRows().empty());
        QCOMPARE(m_prompter->texts().last(), QString("是否删除所有自定义电台(此步骤不能恢复)？"));
        QCOMPARE(m_nodes.last(), QString("收藏夹"));
    }

    void deleteFromTheEditorWithAnEmptyView()
    {
        // The filter matches no row, which leaves the view empty.
        QVERIFY(m_table->setFilter("电台名称 = '无'"));
        m_table->setFiltered(true);
        // With no current row, deleting from the editor fails and save returns NoRow.
        QVERIFY(!m_stations->deleteCurrentFromEditor()); // the editor stays open
        QCOMPARE(savedRows().size(), size_t(4));
        QCOMPARE(m_stations->save(draft("x", "http://127.0.0.1:9/x"), CustomStations::Mode::Add),
                 CustomStations::Saved::NoRow);
        // Deleting all from the editor still works through the empty view and leaves one row, 目录台,
        // the only catalogue station.
        QVERIFY(m_stations->deleteAllFromEditor());
        QCOMPARE(savedRows().size(), size_t(1));
    }

    void optionsFile()
    {
        const QString path = m_dir->filePath("add.dat");
        QFile partial(path);
        QVERIFY(partial.open(QIODevice::WriteOnly));
        // A CRLF file with only two keys. Load sets play and favourite, and leaves overwrite as it
        // was because its key is missing.
        partial.write("[info]\r\nplay=1\r\nfavourite=0\r\n");
        partial.close();
        StationDraft d;
        d.overwrite = true;
        EditorOptions::load(path, d);
        QVERIFY(d.play);
        QVERIFY(!d.favourite);
        QVERIFY(d.overwrite); // missing key: unchanged
        d.testAfterPaste = true;
        // After a round trip through save and load all six options come back. The written keys
        // include paste, edit and group.
        QVERIFY(EditorOptions::save(path, d));
        StationDraft back;
        EditorOptions::load(path, back);
        QVERIFY(back.play && !back.favourite && back.overwrite && back.testAfterPaste && !back.mail && !back.inGroup);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY2(text.contains("paste=1") && text.contains("edit=0") && text.contains("group=0"), text.constData());
    }
};

// These tests create no widgets, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestCustomStations)
#include "TestCustomStations.moc"
