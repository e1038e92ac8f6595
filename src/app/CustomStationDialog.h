#pragma once

#include "collections/CustomStations.h"

#include <QDialog>

#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QShortcut;
class QToolButton;

namespace kes {

class AddressTester;
class Engine;
class Marks;
class PlaybackCommands;

// The custom station editor ("新建电台 | 电视台" / "修改电台 | 电视台"): adds a
// user-defined station, or modifies the current one. It binds its controls to
// CustomStations (the rules), the AddressTester ("测试播放源") and the playback
// commands (play after saving). The options are kept in add.dat: read when it
// opens in modify mode, written whenever it closes.
class CustomStationDialog : public QDialog {
    Q_OBJECT
public:
    CustomStationDialog(CustomStations &stations, Marks &marks, PlaybackCommands &commands, Engine &engine,
                        CustomStations::Mode mode, QWidget *parent = nullptr);
    ~CustomStationDialog() override;

    CustomStations::Mode mode() const { return m_mode; }
    // The editor's current values.
    StationDraft draft() const;

    // The smart import of user-defined stations ("智能导入自定义电台"); the
    // button is disabled while none is given.
    void setSmartImport(std::function<void()> smartImport);
    // "添加 | 修改电台的同时提交给软件作者": what a save with the option on
    // sends; the option is disabled while none is given.
    void setSubmission(std::function<void(const StationDraft &)> submit);

    QRadioButton *audioChoice() const { return m_audio; }
    QRadioButton *tvChoice() const { return m_tv; }
    QGroupBox *infoGroup() const { return m_info; }
    QLineEdit *nameBox() const { return m_name; }
    QLineEdit *addressBox() const { return m_address; }
    QComboBox *countryBox() const { return m_country; }
    QLabel *regionLabel() const { return m_regionLabel; }
    QLineEdit *regionBox() const { return m_region; }
    QComboBox *languageBox() const { return m_language; }
    QComboBox *bitRateBox() const { return m_bitRate; }
    QLineEdit *webSiteBox() const { return m_weibo; }
    QLineEdit *listenAddressBox() const { return m_listen; }
    QToolButton *pasteButton() const { return m_paste; }
    QToolButton *testButton() const { return m_test; }
    QWidget *recordTools() const { return m_recordTools; }
    QToolButton *previousButton() const { return m_previous; }
    QToolButton *nextButton() const { return m_next; }
    QToolButton *deleteRecordButton() const { return m_deleteRecord; }
    QToolButton *smartImportButton() const { return m_smartImport; }
    QCheckBox *favouriteOption() const { return m_favourite; }
    QCheckBox *playOption() const { return m_play; }
    QCheckBox *mailOption() const { return m_mail; }
    QCheckBox *groupOption() const { return m_inGroup; }
    QComboBox *groupList() const { return m_groups; }
    QCheckBox *overwriteOption() const { return m_overwrite; }
    QCheckBox *testAfterPasteOption() const { return m_testAfterPaste; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *saveAndContinueButton() const { return m_saveAndContinue; }
    QPushButton *clearButton() const { return m_clear; }
    QPushButton *deleteButton() const { return m_delete; }
    QPushButton *deleteAllButton() const { return m_deleteAll; }
    QPushButton *closeButton() const { return m_close; }
    AddressTester &tester() const { return *m_tester; }

    // The buttons' commands (also what tests press).
    void save();
    void saveAndContinue();
    void clearRecord();
    void pasteAddress();
    void testAddress();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    void build();
    QWidget *buildInfoGroup();
    QWidget *buildOptions();
    void openAdd();
    void openModify();
    // loaddata: the current row into the boxes.
    void loadCurrent();
    void showDraft(const StationDraft &draft);
    void typeChanged(int type);
    void showTestResult(bool ok);
    void resetTestButton();

    CustomStations &m_stations;
    Marks &m_marks;
    PlaybackCommands &m_commands;
    const CustomStations::Mode m_mode;
    std::unique_ptr<AddressTester> m_tester;

    QButtonGroup *m_type = nullptr;
    QRadioButton *m_audio = nullptr;
    QRadioButton *m_tv = nullptr;
    QGroupBox *m_info = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_address = nullptr;
    QComboBox *m_country = nullptr;
    QLabel *m_regionLabel = nullptr;
    QLineEdit *m_region = nullptr;
    QComboBox *m_language = nullptr;
    QComboBox *m_bitRate = nullptr;
    QLineEdit *m_weibo = nullptr;
    QLineEdit *m_listen = nullptr;
    QToolButton *m_paste = nullptr;
    QToolButton *m_test = nullptr;
    QWidget *m_recordTools = nullptr;
    QToolButton *m_previous = nullptr;
    QToolButton *m_next = nullptr;
    QToolButton *m_deleteRecord = nullptr;
    QToolButton *m_smartImport = nullptr;
    QCheckBox *m_favourite = nullptr;
    QCheckBox *m_play = nullptr;
    QCheckBox *m_mail = nullptr;
    QCheckBox *m_inGroup = nullptr;
    QComboBox *m_groups = nullptr;
    QCheckBox *m_overwrite = nullptr;
    QCheckBox *m_testAfterPaste = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_saveAndContinue = nullptr;
    QPushButton *m_clear = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_deleteAll = nullptr;
    QPushButton *m_close = nullptr;
    QShortcut *m_altM = nullptr;
    std::function<void()> m_smartImportCommand;
    std::function<void(const StationDraft &)> m_submit;
};

} // namespace kes
