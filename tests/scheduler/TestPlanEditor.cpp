// The plan editor and the plan list in the main window: a plan added from the
// station grid shows in the plan list ("hh:mm:ss", the controls disabled,
// the modify marker set); the editor's choices follow their rules; modify
// mode fills the editor from the plan; deleting the last plan leaves the list
// empty; a TV station cannot record; the runner switch writes `cpu`.

#include "app/GridMenu.h"
#include "app/PlanEditorDialog.h"
#include "app/StationGrid.h"
#include "app/TopStrip.h"
#include "catalogue/NodeRules.h"
#include "catalogue/StationTable.h"
#include "platform/Clock.h"
#include "scheduler/PlanRules.h"
#include "settings/Settings.h"
#include "support/WindowFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>
#include <QTreeView>

using namespace kes;

// Each test opens the main window with 甲台, 乙台 and the TV station 电视台一, the greeting sound off and
// the clock at 21:30:15.
class TestPlanEditor : public QObject {
    Q_OBJECT

    WindowFixture m_app;
    ManualClock m_clock{QDateTime(QDate(2024, 3, 13), QTime(21, 30, 15))};

    StationTable &stations() { return m_app.session->stations(); }
    std::unique_ptr<PlanEditorDialog> editor()
    {
        return std::unique_ptr<PlanEditorDialog>(m_app.window->createPlanEditor());
    }
    // Going to the all-stations node and locating the name makes that station the grid's current
    // row, which the editor plans for.
    void selectStation(const QString &name)
    {
        m_app.window->goToNode(NodeTexts::AllStations);
        QVERIFY(stations().locate(name));
    }

private Q_SLOTS:
    void init()
    {
        // Reset on every init because addPlanShowsItInThePlanList moves the clock to 23:50.
        m_clock.set(QDateTime(QDate(2024, 3, 13), QTime(21, 30, 15)));
        Clock::install(&m_clock);
        m_app.prepare();
        // The TV station is marked through both its video kind and its station kind.
        Station tv = WindowFixture::audioStation("电视台一", "http://127.0.0.1:9/tv.m3u8");
        tv.setText(Field::VideoKind, QStringLiteral("电视台"));
        tv.setText(Field::StationKind, QStringLiteral("电视台"));
        QVERIFY(m_app.writeStations({WindowFixture::audioStation("甲台", "http://127.0.0.1:9/a.mp3"),
                                     WindowFixture::audioStation("乙台", "http://127.0.0.1:9/b.mp3"), tv}));
        Settings settings;
        settings.setValue(SettingKey::GreetingSound, false);
        QVERIFY(settings.save());
        QVERIFY(m_app.open());
    }
    void cleanup()
    {
        m_app.reset();
        Clock::install(nullptr);
    }

    void addPlanShowsItInThePlanList()
    {
        QCOMPARE(m_app.window->gridMenu()->actions().first()->text(), QString("添加计划..."));
        selectStation("乙台");
        auto dialog = editor();
        QCOMPARE(dialog->windowTitle(), QString("计划任务"));
        QCOMPARE(dialog->saveButton()->text(), QString("增加"));
        QVERIFY(!dialog->deleteButton()->isVisibleTo(dialog.get()));
        QCOMPARE(dialog->kindList()->currentText(), QString("定时播放"));
        QCOMPARE(dialog->completionBox()->text(), QString("播放完成后自动"));
        QVERIFY(dialog->everyDayChoice()->isChecked());
        QVERIFY(!dialog->datePicker()->isEnabled() && !dialog->weekdayList()->isEnabled());
        // The start time defaults to the clock's now, 21:30:15.
        QCOMPARE(dialog->startPicker()->time(), QTime(21, 30, 15));
        // The finish action list stays disabled until the completion box is checked.
        QVERIFY(!dialog->actionList()->isEnabled());

        // Choosing the recording kind changes the completion box's wording.
        dialog->kindList()->setCurrentText("播放并录音");
        QCOMPARE(dialog->completionBox()->text(), QString("录音完成后自动"));
        // Choosing weekdays enables only the weekday list, which starts at 星期一.
        dialog->weekdayChoice()->click();
        QVERIFY(dialog->weekdayList()->isEnabled() && !dialog->datePicker()->isEnabled());
        QCOMPARE(dialog->weekdayList()->currentText(), QString("星期一"));
        dialog->weekdayList()->setCurrentText("星期三");
        dialog->startPicker()->setTime(QTime(23, 50, 0));
        // The start picker and the clock are both at 23:50, so the 15-minute quick end lands at
        // 00:05 the next day.
        m_clock.set(QDateTime(QDate(2024, 3, 13), QTime(23, 50, 0)));
        dialog->quickEndButton(15)->click();
        QCOMPARE(dialog->quickEndButton(30)->toolTip(), QString("半小时后结束"));
        QCOMPARE(dialog->endPicker()->time(), QTime(0, 5, 0));
        // Checking the completion box enables the action list with 关机 preselected.
        dialog->completionBox()->click();
        QCOMPARE(dialog->actionList()->currentText(), QString("关机"));
        dialog->actionList()->setCurrentText("睡眠");
        dialog->saveButton()->click();
        QCOMPARE(dialog->result(), int(QDialog::Accepted));

        // The plan list: the one plan, its times as hh:mm:ss, playing disabled.
        QVERIFY(m_app.window->isPlanListShown());
        QCOMPARE(m_app.window->categoryTree()->currentIndex().data().toString(), QString("电台任务"));
        QTableView *grid = m_app.window->planGrid();
        QVERIFY(grid->isVisible());
        QCOMPARE(grid->model()->rowCount(), 1);
        QStringList cells;
        for (int column = 0; column < grid->model()->columnCount(); ++column)
            cells << grid->model()->index(0, column).data().toString();
        QCOMPARE(cells, (QStringList{"乙台", "星期三", "23:50:00", "00:05:00", "播放并录音", "睡眠"}));
        // Play is disabled while the plan list is shown.
        QVERIFY(!m_app.window->topStrip()->playButton->isEnabled());
        // Row 1 of the runner copy is 乙台; 23:50 to 00:05 stores 900 s.
        QCOMPARE(m_app.session->runnerCopy().rows().at(1).interval(), std::optional<qint32>(900));

        // Another node clears the marker and shows the station grid again.
        m_app.window->goToNode(NodeTexts::AllStations);
        QVERIFY(!m_app.window->isPlanListShown());
        QVERIFY(m_app.window->stationGrid()->isVisible());
        QVERIFY(m_app.window->topStrip()->playButton->isEnabled());
    }

    // Modify mode fills the editor from the plan; deleting the last plan
    // empties the list and does not select "电台任务" again.
    void modifyAndDelete()
    {
        selectStation("甲台");
        {
            auto dialog = editor();
            dialog->dateChoice()->click();
            dialog->datePicker()->setDate(QDate(2024, 4, 5));
            dialog->startPicker()->setTime(QTime(8, 0, 0));
            dialog->endPicker()->setTime(QTime(8, 30, 0));
            dialog->saveButton()->click();
        }
        QVERIFY(m_app.window->isPlanListShown());
        // With the plan list showing that plan, the new editor opens in modify mode.
        auto dialog = editor();
        QCOMPARE(dialog->saveButton()->text(), QString("修改"));
        QVERIFY(dialog->deleteButton()->isVisibleTo(dialog.get()));
        QVERIFY(dialog->dateChoice()->isChecked());
        QCOMPARE(dialog->datePicker()->date(), QDate(2024, 4, 5));
        QCOMPARE(dialog->startPicker()->time(), QTime(8, 0, 0));
        QCOMPARE(dialog->endPicker()->time(), QTime(8, 30, 0));
        // The first plan never checked the completion box.
        QVERIFY(!dialog->completionBox()->isChecked());
        // A date cycle is stored as yyyy-MM-dd.
        QCOMPARE(stations().text(Field::Cycle), QString("2024-04-05"));

        // Ok is queued so the delete confirmation is answered yes.
        m_app.prompter->answers.enqueue(Prompter::Answer::Ok);
        dialog->deleteButton()->click();
        QCOMPARE(m_app.prompter->texts().last(), QString("是否删除此条计划？"));
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(m_app.window->planGrid()->model()->rowCount(), 0);
        // No row of the runner copy may keep a plan kind after the delete.
        for (const Station &row : m_app.session->runnerCopy().rows())
            QVERIFY(row.text(Field::PlanKind).isEmpty());
    }

    void tvStationCannotRecord()
    {
        selectStation("电视台一");
        auto dialog = editor();
        auto *kinds = qobject_cast<QStandardItemModel *>(dialog->kindList()->model());
        // Item 1 is 播放并录音, disabled for a TV station; forcing that index still leaves the form
        // kind at 定时播放.
        QVERIFY(!kinds->item(1)->isEnabled());
        dialog->kindList()->setCurrentIndex(1);
        QCOMPARE(dialog->form().kind, QString("定时播放"));
    }

    // The switch writes `cpu` at once and hides the pages with it.
    void runnerSwitchWritesTheSetting()
    {
        auto dialog = editor();
        QCOMPARE(dialog->runnerSwitch()->text(), QString("开启定时功能"));
        // One click writes PlanRunnerEnabled false at once, relabels the switch and hides the page
        // area.
        dialog->runnerSwitch()->click();
        QVERIFY(!m_app.session->settings().boolValue(SettingKey::PlanRunnerEnabled));
        QCOMPARE(dialog->runnerSwitch()->text(), QString("关闭定时功能"));
        QVERIFY(!dialog->pageArea()->isVisibleTo(dialog.get()));
    }

    // The sleep-timer button: a duration arms it, a click cancels it.
    void sleepTimerButton()
    {
        QToolButton *button = m_app.window->sleepButton();
        QCOMPARE(button->toolTip(), QString("设置关机时间"));
        // The menu holds five durations. The first is 20 minutes, so from 21:30:15 the armed
        // tooltip reads 21:50:15.
        QCOMPARE(button->menu()->actions().size(), 5);
        button->menu()->actions().at(0)->trigger(); // 20 minutes
        QVERIFY(button->isChecked());
        QCOMPARE(button->toolTip(), QString("系统将在 21:50:15 关机，再次点击取消。"));
        // Clicking the armed button cancels the timer and restores the idle tooltip.
        button->click();
        QVERIFY(!button->isChecked());
        QCOMPARE(button->toolTip(), QString("设置关机时间"));
        QVERIFY(!m_app.session->scheduler().sleepTimer().isArmed());
    }
};

QTEST_MAIN(TestPlanEditor)
#include "TestPlanEditor.moc"
