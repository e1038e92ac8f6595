// The plan editor's "冥想" page in the real main window: the list restored
// from Kes/med.txt, the mode and the start buttons making a plan row, the
// warnings, the explanation, and the music download from the local HTTP
// server (a failure is reported and the program keeps running).

#include "app/MeditationPage.h"
#include "app/PlanEditorDialog.h"
#include "catalogue/NodeRules.h"
#include "catalogue/StationTable.h"
#include "platform/Clock.h"
#include "scheduler/PlanRules.h"
#include "settings/Settings.h"
#include "support/TestPeers.h"
#include "support/WindowFixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using namespace kes;

class TestMeditationPage : public QObject {
    Q_OBJECT

    WindowFixture m_app;
    // From 22:00, the 10 button with the default end of 20 gives the 22:10:00 and 22:20:00 plan
    // times checked below.
    ManualClock m_clock{QDateTime(QDate(2024, 3, 13), QTime(22, 0, 0))};
    // Recreated after the window opens in each init and dropped first in cleanup; it records the
    // notes the page posts.
    std::unique_ptr<RecordingNotifier> m_notifier;

    std::unique_ptr<PlanEditorDialog> editor()
    {
        return std::unique_ptr<PlanEditorDialog>(m_app.window->createPlanEditor());
    }
    // Matches the visible text exactly and returns the first such button, or null, which the
    // caller would then dereference.
    static QAbstractButton *button(QWidget *page, const QString &text)
    {
        for (QAbstractButton *b : page->findChildren<QAbstractButton *>()) {
            if (b->text() == text)
                return b;
        }
        return nullptr;
    }
    // A failed open fails the test, but QVERIFY returns only from this helper, so the caller
    // carries on.
    void writeFile(const QString &name, const QByteArray &data)
    {
        QFile file(m_app.dataPath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(data);
    }

private Q_SLOTS:
    void init()
    {
        Clock::install(&m_clock);
        m_app.prepare();
        QVERIFY(m_app.writeStations({WindowFixture::audioStation("甲台", "http://127.0.0.1:9/a.mp3")}));
        Settings settings;
        settings.setValue(SettingKey::GreetingSound, false);
        QVERIFY(settings.save());
        // Written before the window opens, so the page finds the folder, the archive and the
        // restored list.
        writeFile("services.ini",
                  "[meditation]\nfolder=冥想\narchive=" + TestPeers::httpBase().toUtf8() + "/downloads/music.zip\n");
        writeFile("Kes/med.txt", "森林/鸟鸣.mp3\n海浪.mp3\n");
        QVERIFY(m_app.open());
        m_notifier = std::make_unique<RecordingNotifier>();
    }
    void cleanup()
    {
        m_notifier.reset();
        m_app.reset();
        Clock::install(nullptr);
    }

    void restoredListAndAStartButtonMakeThePlan()
    {
        QVERIFY(m_app.session->stations().locate("甲台"));
        auto dialog = editor();
        MeditationPage *page = dialog->meditationPage();
        QCOMPARE(page->musicList()->count(), 2); // no download needed
        QCOMPARE(page->startMinutes()->text(), QString("5"));
        QCOMPARE(page->endMinutes()->text(), QString("20"));
        // Before a mode is chosen the finish action is ShutDown; 小憩一下 switches it to Sleep.
        QCOMPARE(page->action(), PlanVocab::ShutDown);
        page->modeList()->setCurrentText("小憩一下");
        QCOMPARE(page->action(), PlanVocab::Sleep);
        QCOMPARE(button(page, "20")->toolTip(), QString("20分钟后开始播放"));
        // The Enter event makes the button rebuild its tooltip from the start field as it now
        // stands, so 7 shows after the text change.
        QEvent enter(QEvent::Enter);
        page->startMinutes()->setText("7");
        QApplication::sendEvent(button(page, "开始执行"), &enter);
        QCOMPARE(button(page, "开始执行")->toolTip(), QString("7 分钟后开始执行"));

        page->musicList()->setCurrentText("森林/鸟鸣.mp3");
        // A start button makes the plan and accepts the dialog at once.
        button(page, "10")->click();
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QVERIFY(m_app.window->isPlanListShown());
        QTableView *grid = m_app.window->planGrid();
        QCOMPARE(grid->model()->rowCount(), 1);
        QStringList cells;
        for (int column = 0; column < grid->model()->columnCount(); ++column)
            cells << grid->model()->index(0, column).data().toString();
        // Columns are name, cycle (empty here), start, end, kind and action.
        QCOMPARE(cells, (QStringList{"鸟鸣.mp3", "", "22:10:00", "22:20:00", "定时播放", "睡眠"}));
        QVERIFY(m_app.prompter->messages.isEmpty());
    }

    void emptyFieldsWarnAndTheExplanation()
    {
        auto dialog = editor();
        MeditationPage *page = dialog->meditationPage();
        // Index -1 leaves no track chosen, which triggers the empty-field warning.
        page->musicList()->setCurrentIndex(-1);
        button(page, "开始执行")->click();
        QCOMPARE(m_app.prompter->messages.size(), 1);
        const Prompter::Message warning = m_app.prompter->messages.takeFirst();
        QCOMPARE(warning.text, QString("冥想音乐、开始及结束时间不能为空哦！"));
        QCOMPARE(warning.icon, Prompter::Icon::Warning);
        QVERIFY(warning.topmost);
        // Result 0 means the dialog was neither accepted nor rejected.
        QCOMPARE(dialog->result(), 0); // still open

        button(page, "什么是冥想")->click();
        const Prompter::Message what = m_app.prompter->messages.takeFirst();
        QVERIFY(what.text.startsWith("冥想是一种改变意识的形式"));
        QCOMPARE(what.caption, QString("Kestrune"));
        QCOMPARE(what.icon, Prompter::Icon::None);
        QVERIFY(what.topmost);
    }

    void downloadFillsTheListAndClosingKeepsIt()
    {
        auto dialog = editor();
        MeditationPage *page = dialog->meditationPage();
        // downloadFinished carries true on success and false on failure.
        QSignalSpy finished(page, &MeditationPage::downloadFinished);
        button(page, "下载自带冥想音乐")->click();
        QVERIFY(finished.wait(30000));
        QCOMPARE(finished.first().first().toBool(), true);
        QCOMPARE(page->progressBar()->value(), page->progressBar()->maximum());
        QStringList listed;
        for (int i = 0; i < page->musicList()->count(); ++i)
            listed << page->musicList()->itemText(i);
        // The download replaces the restored list with the unpacked tracks, Music/ prefix
        // included.
        QCOMPARE(listed, (QStringList{"Music/森林/鸟鸣.mp3", "Music/海浪.mp3"}));
        QCOMPARE(m_notifier->notes.size(), 1);
        QCOMPARE(m_notifier->notes.first().title, QString("下载成功"));
        QCOMPARE(m_notifier->notes.first().text, QString("您可从下拉列表中选择您喜欢的冥想音乐！"));
        QVERIFY(QFile::exists(m_app.dataPath("冥想/Music/海浪.mp3")));

        // Rejecting still writes the current list to Kes/med.txt, one track per line, and no
        // archive may be left in the data folder.
        dialog->reject();
        QFile list(m_app.dataPath("Kes/med.txt"));
        QVERIFY(list.open(QIODevice::ReadOnly));
        QCOMPARE(list.readAll(), QByteArray("Music/森林/鸟鸣.mp3\nMusic/海浪.mp3\n"));
        QVERIFY(!QFile::exists(m_app.dataPath("music.zip")));
    }

    void failedDownloadIsReportedAndTheProgramRuns()
    {
        // The dot-dot archive makes unpacking fail; the file is rewritten after the window opened
        // but before the editor is created.
        writeFile("services.ini", "[meditation]\nfolder=冥想\narchive=" + TestPeers::httpBase().toUtf8()
                                      + "/downloads/music-dotdot.zip\n");
        auto dialog = editor();
        MeditationPage *page = dialog->meditationPage();
        QSignalSpy finished(page, &MeditationPage::downloadFinished);
        button(page, "下载自带冥想音乐")->click();
        QVERIFY(finished.wait(30000));
        QCOMPARE(finished.first().first().toBool(), false);
        QCOMPARE(m_app.prompter->messages.size(), 1);
        QCOMPARE(m_app.prompter->messages.first().text, QString("下载出错,请稍后在试！"));
        QCOMPARE(m_app.prompter->messages.first().caption, QString("提示信息"));
        QCOMPARE(m_app.prompter->messages.first().icon, Prompter::Icon::Information);
        // The failure keeps the two restored entries and posts no note.
        QCOMPARE(page->musicList()->count(), 2); // the old list stays
        QVERIFY(m_notifier->notes.isEmpty());
        QVERIFY(m_app.window->isVisible());
        QVERIFY(button(page, "下载自带冥想音乐")->isEnabled()); // may try again
    }
};

QTEST_MAIN(TestMeditationPage)
#include "TestMeditationPage.moc"
