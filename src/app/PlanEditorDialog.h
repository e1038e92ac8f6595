#pragma once

#include "scheduler/PlanEditorForm.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimeEdit;
class QToolButton;

namespace kes {

class AppSession;
class MeditationPage;

// The plan editor ("计划任务"): binds its controls to a PlanEditorForm and
// saves or deletes through the scheduler's plan book. It works on the station
// table's current row: the plan list's row in modify mode, the station grid's
// otherwise.
class PlanEditorDialog : public QDialog {
    Q_OBJECT
public:
    PlanEditorDialog(AppSession &session, bool modifying, QWidget *parent = nullptr);

    const PlanEditorForm &form() const { return m_form; }

    // The controls, for the window tests.
    QComboBox *kindList() const { return m_kind; }
    QRadioButton *everyDayChoice() const { return m_everyDay; }
    QRadioButton *dateChoice() const { return m_dateChoice; }
    QRadioButton *weekdayChoice() const { return m_weekdayChoice; }
    QDateEdit *datePicker() const { return m_date; }
    QComboBox *weekdayList() const { return m_weekday; }
    QTimeEdit *startPicker() const { return m_start; }
    QTimeEdit *endPicker() const { return m_end; }
    QCheckBox *completionBox() const { return m_completion; }
    QComboBox *actionList() const { return m_action; }
    QCheckBox *runnerSwitch() const { return m_runnerSwitch; }
    QCheckBox *backgroundSwitch() const { return m_background; }
    QWidget *pageArea() const;
    QPushButton *saveButton() const { return m_save; }
    QPushButton *deleteButton() const { return m_delete; }
    QToolButton *quickEndButton(int minutes) const;
    MeditationPage *meditationPage() const { return m_meditation; }

    // The save button ("增加" / "修改") and the delete button ("删除").
    void savePlan();
    void deletePlan();

    // Closing keeps the meditation list for the next opening.
    void done(int result) override;

private:
    void closeAfterSaving();
    QWidget *buildNormalPage();
    void showForm();
    void readControls();

    AppSession &m_session;
    PlanEditorForm m_form;
    QTabWidget *m_pages = nullptr;
    MeditationPage *m_meditation = nullptr;
    QLineEdit *m_name = nullptr;
    QComboBox *m_kind = nullptr;
    QRadioButton *m_everyDay = nullptr;
    QRadioButton *m_dateChoice = nullptr;
    QRadioButton *m_weekdayChoice = nullptr;
    QDateEdit *m_date = nullptr;
    QComboBox *m_weekday = nullptr;
    QTimeEdit *m_start = nullptr;
    QTimeEdit *m_end = nullptr;
    QList<QToolButton *> m_quickEnds;
    QCheckBox *m_completion = nullptr;
    QComboBox *m_action = nullptr;
    QCheckBox *m_runnerSwitch = nullptr;
    QCheckBox *m_background = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_delete = nullptr;
    bool m_showing = false;
};

} // namespace kes
