// The settings window's pages that act on the station table: "初始化" with its
// five clears, and the backup boxes of "录音 | 备份" with the steps that
// concern the window (it stays open after a backup, closes after an import).

#include "support/WindowFixture.h"

#include "app/AppSession.h"
#include "app/MainWindow.h"
#include "app/SettingsDialog.h"
#include "app/UserDataSeeder.h"
#include "catalogue/Station.h"
#include "catalogue/StationTable.h"
#include "platform/Paths.h"
#include "settings/Settings.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace kes;

namespace {

Station row(const QString &name, const QString &category, const QString &favourite, const QString &listened,
            const QString &group)
{
    Station s = WindowFixture::audioStation(name, QStringLiteral("http://127.0.0.1:1/") + name);
    s.setText(Field::Category, category);
    for (auto [field, text] :
         {std::pair{Field::Favourite, favourite}, {Field::Custom1, listened}, {Field::Group, group}}) {
        if (!text.isEmpty())
            s.setText(field, text);
    }
    return s;
}

// Every saved row as "name|收藏|今日收听|分组", in table order.
QStringList savedRows()
{
    StationTable saved;
    // A single "unreadable" entry makes a failed load show up as a mismatch in QCOMPARE rather
    // than as an empty list.
    if (!saved.load(Paths::userFile(QStringLiteral("rd.cds"))))
        return {QStringLiteral("unreadable")};
    QStringList rows;
    for (const Station &s : saved.rows()) {
        rows << s.text(Field::Name) + '|' + s.text(Field::Favourite) + '|' + s.text(Field::Custom1) + '|'
                    + s.text(Field::Group);
    }
    return rows;
}

} // namespace

// Drives the settings dialog of a fully opened main window. Controls are found by object name, and
// Prompter answers (file paths, shown messages) are queued and read back through the fixture's
// prompter.
class TestSettingsBackupPages : public QObject {
    Q_OBJECT

    WindowFixture m_app;

    SettingsDialog *dialog() const { return m_app.window->settingsDialog(); }
    // Logs the missing object name and returns null when no child of the dialog has that name.
    template <typename T>
    T *control(const QString &name) const
    {
        T *found = dialog()->findChild<T *>(name);
        if (!found)
            qWarning("no control %s", qPrintable(name));
        return found;
    }
    // prepareOpen picks the page before the dialog is shown. Waiting for exposure makes sure the
    // clicks that follow act on a dialog that is on screen.
    void openOn(int page)
    {
        dialog()->prepareOpen(page);
        dialog()->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog()));
    }
    void click(const QString &button) { control<QPushButton>(button)->click(); }

private Q_SLOTS:
    void init()
    {
        m_app.prepare();
        UserDataSeeder::seedMissing();
        const QString today = QStringLiteral("今日收听");
        const QString star = Vocab::kFavouriteMark;
        // Three starred rows, two listened today in group 夜, one PG18+ row and one user-defined
        // row. These counts drive the expected results: the favourites backup holds 3 records and
        // the user-defined backup holds 1.
        const std::vector<Station> rows{row("成人台", Vocab::kPg18, star, today, "夜"),
                                        row("我的台", Vocab::kUserDefined, star, QString(), QString()),
                                        row("新闻台", QStringLiteral("新闻"), star, today, "夜"),
                                        row("音乐台", QStringLiteral("音乐"), QString(), QString(), QString())};
        QVERIFY(m_app.writeStations(rows));
        QVERIFY(m_app.open());
        // The first show renews the PG18+ list (no server here): the rows go back after it.
        QTRY_VERIFY(!m_app.session->pg18().isRunning());
        m_app.session->stations().setRows(rows);
        QVERIFY(m_app.session->stations().commitAndReload());
    }
    void cleanup() { m_app.reset(); }

    // Each row gives a clear button, the message expected after it (empty for groups, meaning no
    // prompt at all) and the saved rows expected afterwards. For example, the PG18+ clear drops
    // 成人台 and leaves the other three rows untouched.
    void initialiseButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("PG18+") << "clearPg18Button"
                               << "PG18+电台列表已清空！"
                               << QStringList{"我的台|★||", "新闻台|★|今日收听|夜", "音乐台|||"};
        QTest::newRow("user-defined") << "clearCustomButton"
                                      << "用户自定义电台已清空！"
                                      << QStringList{"成人台|★|今日收听|夜", "新闻台|★|今日收听|夜", "音乐台|||"};
        QTest::newRow("favourites") << "clearFavouritesButton"
                                    << "收藏夹已清空！"
                                    << QStringList{"成人台||今日收听|夜", "我的台|||", "新闻台||今日收听|夜",
                                                   "音乐台|||"};
        QTest::newRow("listened today") << "clearListenedButton"
                                        << "今日收听列表已清空！"
                                        << QStringList{"成人台|★||夜", "我的台|★||", "新闻台|★||夜", "音乐台|||"};
        QTest::newRow("groups") << "clearGroupsButton" << QString()
                                << QStringList{"成人台|★|今日收听|", "我的台|★||", "新闻台|★|今日收听|", "音乐台|||"};
    }
    void initialiseButtons()
    {
        QFETCH(QString, button);
        QFETCH(QString, message);
        QFETCH(QStringList, rows);
        // The page number is read from the UserRole data of the seventh entry in the page list.
        openOn(dialog()->pageList()->item(6)->data(Qt::UserRole).toInt());
        click(button);

        // Written back at once, without a question.
        QCOMPARE(savedRows(), rows);
        // The in-memory table must also match the saved count, so the clear applies to both.
        QCOMPARE(m_app.session->stations().rows().size(), std::size_t(rows.size()));
        if (message.isEmpty()) {
            QVERIFY(m_app.prompter->messages.isEmpty());
        } else {
            QCOMPARE(m_app.prompter->texts(), QStringList{message});
            const Prompter::Message shown = m_app.prompter->messages.first();
            QCOMPARE(shown.icon, Prompter::Icon::Information);
            QCOMPARE(shown.buttons, Prompter::Buttons::Ok);
            // Only a shown message is checked for its icon, its single OK button and for being
            // topmost.
            QVERIFY(shown.topmost);
        }
        QVERIFY(dialog()->isVisible());
    }

    void favouritesBackupFromSettings()
    {
        // The label is read before the dialog is shown; with no backup yet it has no colon.
        QCOMPARE(control<QLabel>("favouritesBackupLabel")->text(), QString("暂无备份信息"));
        openOn(SettingsDialog::RecordingPage);
        // A typed extension is replaced by .cds.
        m_app.prompter->paths.enqueue(m_app.dataPath("收藏.txt"));
        click("favouritesBackupButton");

        const QString file = m_app.dataPath("收藏.cds");
        // The count of 3 is the three starred seeded rows.
        QCOMPARE(m_app.prompter->texts(), QStringList{"收藏夹备份成功,共保存了3条记录！"});
        StationTable backup;
        QVERIFY(backup.load(file));
        QCOMPARE(backup.count(), 3);
        QCOMPARE(control<QLineEdit>("favouritesBackupPath")->text(), file);
        // The timestamp has the form yyyy-MM-dd-HH:mm:ss after the prefix.
        QVERIFY(QRegularExpression("^最后备份于: \\d{4}-\\d\\d-\\d\\d-\\d\\d:\\d\\d:\\d\\d$")
                    .match(control<QLabel>("favouritesBackupLabel")->text())
                    .hasMatch());
        QCOMPARE(control<QLabel>("customBackupLabel")->text(), QString("暂无备份信息"));
        // A backup leaves the window open; the record waits for the next save.
        QVERIFY(dialog()->isVisible());
        QCOMPARE(m_app.session->settings().stringValue(SettingKey::FavouritesBackupFile), file);

        // The preview button lists the recorded backup over the settings window.
        QString title;
        int listed = -1;
        // The preview is modal, so the click blocks inside its event loop. This zero-delay timer
        // runs within that loop, skips the settings window itself, records the title and row
        // count, and rejects the preview so that the click returns.
        QTimer::singleShot(0, this, [&] {
            auto *preview = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (preview && preview != dialog()) {
                title = preview->windowTitle();
                listed = preview->findChild<QTableWidget *>()->rowCount();
                preview->reject();
            }
        });
        click("favouritesPreviewButton");
        QCOMPARE(title, QString("预览收藏夹内容"));
        QCOMPARE(listed, 3);

        // Deleting it removes the file and empties the record at once.
        click("favouritesDeleteButton");
        QVERIFY(!QFile::exists(file));
        // After deletion the label is expected to end with a full-width colon, unlike its text
        // before any backup.
        QCOMPARE(control<QLabel>("favouritesBackupLabel")->text(), QString("暂无备份信息："));
        QVERIFY(control<QLineEdit>("favouritesBackupPath")->text().isEmpty());
    }

    void importsCloseTheWindow()
    {
        openOn(SettingsDialog::RecordingPage);
        // Nothing recorded yet: the smart import refuses and the window stays.
        click("customSmartImportButton");
        QCOMPARE(m_app.prompter->texts(), QStringList{"导入失败，未找到备份文件，请手工导入！"});
        QVERIFY(dialog()->isVisible());
        // A cancelled manual import fails and the window stays as well.
        m_app.prompter->paths.enqueue(QString());
        click("customManualImportButton");
        QVERIFY(dialog()->isVisible());

        m_app.prompter->paths.enqueue(m_app.dataPath("自定义.cds"));
        // Only 我的台 is user-defined, hence one record.
        click("customBackupButton");
        QCOMPARE(m_app.prompter->texts().last(), QString("自定义电台备份成功,共备份了1条记录！"));
        // The smart import now finds the file recorded by the backup just made, and its success
        // closes the dialog.
        click("customSmartImportButton");
        QCOMPARE(m_app.prompter->texts().last(), QString("自定义电台导入成功,共导入了1条记录！"));
        QVERIFY(!dialog()->isVisible());

        // The manual import from the settings shows the first page, then closes.
        openOn(SettingsDialog::RecordingPage);
        m_app.prompter->paths.enqueue(m_app.dataPath("自定义.cds"));
        click("customManualImportButton");
        QCOMPARE(m_app.prompter->texts().last(), QString("手动导入自定义电台成功,共导入了1条记录！"));
        QVERIFY(!dialog()->isVisible());
        // The dialog's current page is expected to be back on the basic page after a manual
        // import.
        QCOMPARE(dialog()->currentPage(), int(SettingsDialog::BasicPage));
        // Found by name: nothing was added twice.
        QCOMPARE(m_app.session->stations().rows().size(), std::size_t(4));
    }
};

QTEST_MAIN(TestSettingsBackupPages)
#include "TestSettingsBackupPages.moc"
