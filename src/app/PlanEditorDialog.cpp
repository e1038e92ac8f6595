/*
 * Builds the plan editor and keeps its controls and one PlanEditorForm in step. Each user change
 * follows the same path: readControls() copies the controls into m_form, a form rule may run
 * (period, completion, quick end), and showForm() writes the whole form back onto every control.
 * m_showing marks that write-back so the controls' own change signals do not start the loop again.
 * Saving goes through the scheduler's plan book, then closeAfterSaving() saves the settings, asks
 * for the station-tasks node and accepts; the meditation page's planCreated signal uses the same
 * close path. done() stores the meditation list on every way out.
 */
#include "app/PlanEditorDialog.h"

#include "app/AppSession.h"
#include "app/MeditationPage.h"
#include "catalogue/NodeRules.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "scheduler/PlanRules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace kes {

PlanEditorDialog::PlanEditorDialog(AppSession &session, bool modifying, QWidget *parent)
    : QDialog(parent)
    , m_session(session)
{
    setWindowTitle(QStringLiteral("计划任务"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setModal(true);
    // Reloaded here so the runner switch and the background box show the stored values, not stale
    // ones.
    Settings &settings = session.settings();
    settings.load();

    auto *layout = new QVBoxLayout(this);
    // The plan-runner switch writes `cpu` at once; the runner follows at the next start.
    m_runnerSwitch = new QCheckBox;
    m_runnerSwitch->setChecked(settings.boolValue(SettingKey::PlanRunnerEnabled));
    m_runnerSwitch->setText(PlanEditorForm::runnerSwitchCaption(m_runnerSwitch->isChecked()));
    layout->addWidget(m_runnerSwitch);

    m_pages = new QTabWidget;
    m_pages->addTab(buildNormalPage(), QStringLiteral("普通"));
    // A meditation plan takes the normal page's period and plan kind.
    m_meditation = new MeditationPage(session, [this] {
        readControls();
        return m_form.entry();
    });
    connect(m_meditation, &MeditationPage::planCreated, this, &PlanEditorDialog::closeAfterSaving);
    m_pages->addTab(m_meditation, QStringLiteral("冥想"));
    m_pages->setCurrentIndex(0);
    layout->addWidget(m_pages);
    m_pages->setVisible(m_runnerSwitch->isChecked());
    // The switch writes the setting at once, not on save, and hides the tab pages while it is off.
    connect(m_runnerSwitch, &QCheckBox::toggled, this, [this, &settings](bool on) {
        settings.setValue(SettingKey::PlanRunnerEnabled, on);
        m_runnerSwitch->setText(PlanEditorForm::runnerSwitchCaption(on));
        m_pages->setVisible(on);
    });

    const QDateTime now = Clock::current().now();
    const Station &row = session.stations().current();
    // m_form must be set before showForm(), which replaces all the defaults the controls were
    // built with.
    m_form = modifying ? PlanEditorForm::forPlan(row, now) : PlanEditorForm::forNew(row, now);
    showForm();
}

QWidget *PlanEditorDialog::pageArea() const
{
    return m_pages;
}

// Matches by caption, so only 15, 30 and 60 find a button; for example, 30 finds the button
// captioned "30", and 45 returns nullptr.
QToolButton *PlanEditorDialog::quickEndButton(int minutes) const
{
    for (QToolButton *button : m_quickEnds) {
        if (button->text() == QString::number(minutes))
            return button;
    }
    return nullptr;
}

QWidget *PlanEditorDialog::buildNormalPage()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    m_name = new QLineEdit;
    m_name->setReadOnly(true);
    form->addRow(QStringLiteral("电台名称:"), m_name);

    m_kind = new QComboBox;
    // showForm() disables the model's item 1 for stations that cannot record, so this list's order
    // matters.
    m_kind->addItems(PlanRules::planKinds());
    form->addRow(QStringLiteral("计划类型:"), m_kind);

    m_everyDay = new QRadioButton(PlanVocab::EveryDay);
    m_dateChoice = new QRadioButton(QStringLiteral("日期"));
    m_weekdayChoice = new QRadioButton(QStringLiteral("星期"));
    m_date = new QDateEdit;
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_weekday = new QComboBox;
    m_weekday->addItems(PlanRules::weekdays());
    auto *period = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{m_everyDay, m_dateChoice, m_date, m_weekdayChoice, m_weekday})
        period->addWidget(w);
    form->addRow(QStringLiteral("时间周期:"), period);

    m_start = new QTimeEdit;
    m_start->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    form->addRow(QStringLiteral("开始时间:"), m_start);
    m_end = new QTimeEdit;
    m_end->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    auto *end = new QHBoxLayout;
    end->addWidget(m_end);
    // The caption is the bare minute count and the wording goes in the tooltip; quickEndButton()
    // finds a button by that count.
    const QList<std::pair<int, QString>> quick = {{15, QStringLiteral("15分钟后结束")},
                                                  {30, QStringLiteral("半小时后结束")},
                                                  {60, QStringLiteral("1小时后结束")}};
    for (const auto &[minutes, hint] : quick) {
        auto *button = new QToolButton;
        button->setText(QString::number(minutes));
        button->setToolTip(hint);
        // The init-capture copies the structured binding, which a plain capture cannot name before
        // C++20.
        connect(button, &QToolButton::clicked, this, [this, minutes = minutes] {
            readControls();
            // readControls() runs first so edits not yet read are kept when showForm() rewrites
            // every control.
            m_form.endAfter(minutes, Clock::current().now());
            showForm();
        });
        end->addWidget(button);
        m_quickEnds.append(button);
    }
    form->addRow(QStringLiteral("终止时间:"), end);

    m_completion = new QCheckBox;
    m_action = new QComboBox;
    m_action->addItems(PlanRules::completionActions());
    auto *completion = new QHBoxLayout;
    completion->addWidget(m_completion);
    completion->addWidget(m_action);
    form->addRow(completion);

    // Only shows the setting; the settings window changes it.
    const bool background = m_session.settings().boolValue(SettingKey::BackgroundRecording);
    m_background = new QCheckBox(PlanEditorForm::backgroundCaption(background));
    m_background->setChecked(background);
    m_background->setToolTip(PlanEditorForm::backgroundHint(background));
    m_background->setEnabled(false);
    form->addRow(m_background);

    m_save = new QPushButton;
    m_save->setDefault(true);
    m_delete = new QPushButton(QStringLiteral("删除"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_delete);
    buttons->addWidget(m_save);
    form->addRow(buttons);

    // Each change goes through the form's rules, then the form is shown again.
    const auto changed = [this] {
        if (!m_showing) {
            readControls();
            showForm();
        }
    };
    connect(m_kind, &QComboBox::currentTextChanged, this, changed);
    connect(m_weekday, &QComboBox::currentTextChanged, this, changed);
    connect(m_action, &QComboBox::currentTextChanged, this, changed);
    connect(m_date, &QDateEdit::dateChanged, this, changed);
    connect(m_start, &QTimeEdit::timeChanged, this, changed);
    connect(m_end, &QTimeEdit::timeChanged, this, changed);
    const QDate today = Clock::current().today();
    // clicked fires only on user action, so showForm()'s setChecked calls do not re-trigger these
    // handlers. The date is captured once, so a dialog left open past midnight still passes the
    // day it was built.
    connect(m_everyDay, &QRadioButton::clicked, this, [this, today] {
        readControls();
        m_form.setPeriod(PlanEditorForm::Period::EveryDay, today);
        showForm();
    });
    connect(m_dateChoice, &QRadioButton::clicked, this, [this, today] {
        readControls();
        m_form.setPeriod(PlanEditorForm::Period::Date, today);
        showForm();
    });
    connect(m_weekdayChoice, &QRadioButton::clicked, this, [this, today] {
        readControls();
        m_form.setPeriod(PlanEditorForm::Period::Weekday, today);
        showForm();
    });
    // clicked rather than toggled, for the same reason as the period buttons.
    connect(m_completion, &QCheckBox::clicked, this, [this](bool on) {
        readControls();
        m_form.setCompletion(on);
        showForm();
    });
    connect(m_save, &QPushButton::clicked, this, &PlanEditorDialog::savePlan);
    connect(m_delete, &QPushButton::clicked, this, &PlanEditorDialog::deletePlan);
    return page;
}

// The date, the weekday and the action are read only while their controls are in use. A disabled
// control, which showForm() leaves blank or stale, never overwrites the form's stored value.
void PlanEditorDialog::readControls()
{
    m_form.setKind(m_kind->currentText());
    if (m_form.period == PlanEditorForm::Period::Date)
        m_form.date = m_date->date();
    if (m_form.period == PlanEditorForm::Period::Weekday)
        m_form.weekday = m_weekday->currentText();
    m_form.start = m_start->time();
    m_form.end = m_end->time();
    if (m_form.completionOn)
        m_form.action = m_action->currentText();
}

void PlanEditorDialog::showForm()
{
    m_showing = true;
    m_name->setText(m_form.stationName);
    // A TV station cannot record: its "播放并录音" entry is disabled.
    if (auto *model = qobject_cast<QStandardItemModel *>(m_kind->model()))
        model->item(1)->setEnabled(m_form.recordingAllowed);
    m_kind->setCurrentText(m_form.kind);
    m_completion->setText(m_form.completionCaption());

    const bool date = m_form.period == PlanEditorForm::Period::Date;
    const bool weekday = m_form.period == PlanEditorForm::Period::Weekday;
    m_everyDay->setChecked(m_form.period == PlanEditorForm::Period::EveryDay);
    m_dateChoice->setChecked(date);
    m_weekdayChoice->setChecked(weekday);
    m_date->setEnabled(date);
    if (date)
        m_date->setDate(m_form.date);
    m_weekday->setEnabled(weekday);
    // Index -1 blanks the list when the period is not by weekday; it also blanks it if the form's
    // weekday is not in the list.
    m_weekday->setCurrentIndex(weekday ? PlanRules::weekdays().indexOf(m_form.weekday) : -1);

    m_start->setTime(m_form.start);
    m_end->setTime(m_form.end);
    m_completion->setChecked(m_form.completionOn);
    m_action->setEnabled(m_form.completionOn);
    m_action->setCurrentIndex(m_form.completionOn ? PlanRules::completionActions().indexOf(m_form.action) : -1);

    m_save->setText(m_form.saveCaption());
    // Deleting only makes sense for an existing plan, so the button shows only in modify mode.
    m_delete->setVisible(m_form.modifying);
    m_showing = false;
}

void PlanEditorDialog::savePlan()
{
    // Reads the controls once more so the saved entry matches what is on screen.
    readControls();
    m_session.scheduler().plans().save(m_form.entry());
    closeAfterSaving();
}

void PlanEditorDialog::closeAfterSaving()
{
    Settings &settings = m_session.settings();
    // A failed settings save is reported but does not stop the close, because the plan is already
    // saved.
    if (!settings.save())
        Prompter::current().error(QStringLiteral("设置保存失败：") + settings.errorString());
    Q_EMIT m_session.goToNodeRequested(NodeTexts::StationTasks);
    accept();
}

void PlanEditorDialog::done(int result)
{
    // done() handles accept, reject and the close button alike, so the meditation list is stored
    // on every close, saves included.
    m_meditation->saveList();
    QDialog::done(result);
}

void PlanEditorDialog::deletePlan()
{
    // If removal fails, the dialog stays open.
    if (!m_session.scheduler().plans().removeCurrent())
        return;
    // The tasks node is requested only while stations remain.
    if (!m_session.stations().isEmpty())
        Q_EMIT m_session.goToNodeRequested(NodeTexts::StationTasks);
    accept();
}

} // namespace kes
