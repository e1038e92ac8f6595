/*
 * Editor dialog for adding or modifying a custom station. build creates all the widgets, and the
 * constructor then sets them up for the chosen mode. Form state moves both ways through
 * StationDraft: showDraft writes a draft into the widgets, and draft reads them back.
 * CustomStations takes drafts for loading, record navigation, saving and deleting. AddressTester
 * runs address tests and reports through finished to showTestResult. The option check boxes are
 * loaded from a per-user file in modify mode and saved in done on every close.
 */
#include "app/CustomStationDialog.h"

#include "collections/AddressTester.h"
#include "collections/EditorOptions.h"
#include "collections/Marks.h"
#include "platform/Paths.h"
#include "platform/Prompter.h"
#include "playback/PlaybackCommands.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kes {

namespace {

// An editable list whose typed text is never inserted as a new item. It starts with no selection,
// so its text is empty until a draft sets it.
QComboBox *pickList(const QStringList &items)
{
    auto *box = new QComboBox;
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(items);
    box->setCurrentIndex(-1);
    box->setMaxVisibleItems(16);
    return box;
}

// The icon comes from the owner's style. The button has no parent here and is reparented when it
// is added to a layout.
QToolButton *toolButton(const QString &text, QStyle::StandardPixmap icon, QWidget *owner)
{
    auto *button = new QToolButton;
    button->setText(text);
    button->setIcon(owner->style()->standardIcon(icon));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    return button;
}

// Per-user file holding the editor's options: read by openModify and written by done.
QString optionsPath()
{
    return Paths::userFile(EditorOptions::FileName);
}

} // namespace

CustomStationDialog::CustomStationDialog(CustomStations &stations, Marks &marks, PlaybackCommands &commands,
                                         Engine &engine, CustomStations::Mode mode, QWidget *parent)
    : QDialog(parent)
    , m_stations(stations)
    , m_marks(marks)
    , m_commands(commands)
    , m_mode(mode)
    , m_tester(std::make_unique<AddressTester>(engine))
{
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setModal(true);
    build();
    if (mode == CustomStations::Mode::Add)
        openAdd();
    else
        openModify();
}

// Defined here, where AddressTester is a complete type, so that the unique_ptr can delete it.
CustomStationDialog::~CustomStationDialog() = default;

void CustomStationDialog::build()
{
    auto *layout = new QVBoxLayout(this);

    auto *typeBox = new QGroupBox(QStringLiteral("类型"));
    auto *typeRow = new QHBoxLayout(typeBox);
    m_audio = new QRadioButton(CustomStations::typeName(StationDraft::Audio));
    m_tv = new QRadioButton(CustomStations::typeName(StationDraft::Tv));
    // The button ids are the StationDraft type values, so checkedId() gives the draft type
    // directly, or -1 when neither button is checked.
    m_type = new QButtonGroup(this);
    m_type->addButton(m_audio, StationDraft::Audio);
    m_type->addButton(m_tv, StationDraft::Tv);
    typeRow->addWidget(m_audio);
    typeRow->addWidget(m_tv);
    typeRow->addStretch(1);
    // idClicked fires only on user clicks, not on setChecked in showDraft, so typeChanged runs
    // only for a type the user picks.
    connect(m_type, &QButtonGroup::idClicked, this, &CustomStationDialog::typeChanged);
    layout->addWidget(typeBox);

    layout->addWidget(buildInfoGroup());

    auto *tools = new QHBoxLayout;
    m_paste = toolButton(QStringLiteral("粘贴地址"), QStyle::SP_FileDialogContentsView, this);
    m_test = toolButton(QStringLiteral("测试播放源"), QStyle::SP_MediaPlay, this);
    connect(m_paste, &QToolButton::clicked, this, &CustomStationDialog::pasteAddress);
    connect(m_test, &QToolButton::clicked, this, &CustomStationDialog::testAddress);
    connect(m_tester.get(), &AddressTester::finished, this, &CustomStationDialog::showTestResult);
    tools->addWidget(m_paste);
    tools->addWidget(m_test);
    m_recordTools = new QWidget;
    auto *recordRow = new QHBoxLayout(m_recordTools);
    recordRow->setContentsMargins(0, 0, 0, 0);
    m_previous = toolButton(QStringLiteral("上一条"), QStyle::SP_ArrowUp, this);
    m_next = toolButton(QStringLiteral("下一条"), QStyle::SP_ArrowDown, this);
    m_deleteRecord = toolButton(QStringLiteral("删除当前记录"), QStyle::SP_TrashIcon, this);
    m_smartImport = toolButton(QStringLiteral("智能导入自定义电台"), QStyle::SP_DialogOpenButton, this);
    // Stays disabled until setSmartImport supplies a command.
    m_smartImport->setEnabled(false);
    for (QToolButton *button : {m_previous, m_next, m_deleteRecord, m_smartImport})
        recordRow->addWidget(button);
    // When there is no previous record, previousRecord returns false and the form is left
    // unchanged.
    connect(m_previous, &QToolButton::clicked, this, [this] {
        if (m_stations.previousRecord())
            loadCurrent();
    });
    connect(m_next, &QToolButton::clicked, this, [this] {
        if (m_stations.nextRecord())
            loadCurrent();
    });
    // Like the 删除 button, this closes the dialog with accept only when the delete succeeds.
    connect(m_deleteRecord, &QToolButton::clicked, this, [this] {
        if (m_stations.deleteCurrentFromEditor())
            accept();
    });
    connect(m_smartImport, &QToolButton::clicked, this, [this] {
        if (m_smartImportCommand)
            m_smartImportCommand();
    });
    tools->addWidget(m_recordTools);
    tools->addStretch(1);
    layout->addLayout(tools);

    layout->addWidget(buildOptions());

    auto *buttons = new QHBoxLayout;
    m_save = new QPushButton(QStringLiteral("添加"));
    // The &M mnemonic gives Alt+M while this button is enabled.
    m_saveAndContinue = new QPushButton(QStringLiteral("保存并继续添加 &M"));
    m_clear = new QPushButton(QStringLiteral("清空当前记录"));
    m_delete = new QPushButton(QStringLiteral("删除"));
    m_deleteAll = new QPushButton(QStringLiteral("删除全部"));
    m_close = new QPushButton(QStringLiteral("关闭"));
    for (QPushButton *button : {m_save, m_saveAndContinue, m_clear, m_delete, m_deleteAll, m_close}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    // Enter anywhere in the editor presses "添加" / "修改".
    m_save->setDefault(true);
    connect(m_save, &QPushButton::clicked, this, &CustomStationDialog::save);
    connect(m_saveAndContinue, &QPushButton::clicked, this, &CustomStationDialog::saveAndContinue);
    connect(m_clear, &QPushButton::clicked, this, &CustomStationDialog::clearRecord);
    connect(m_delete, &QPushButton::clicked, this, [this] {
        if (m_stations.deleteCurrentFromEditor())
            accept();
    });
    connect(m_deleteAll, &QPushButton::clicked, this, [this] {
        if (m_stations.deleteAllFromEditor())
            accept();
    });
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addLayout(buttons);

    // Alt+M saves and continues in either mode; while the button is enabled
    // its own mnemonic does it.
    m_altM = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_M), this, this, &CustomStationDialog::saveAndContinue);
}

QWidget *CustomStationDialog::buildInfoGroup()
{
    m_info = new QGroupBox(CustomStations::infoCaption(StationDraft::Audio));
    auto *form = new QFormLayout(m_info);
    m_name = new QLineEdit;
    m_address = new QLineEdit;
    m_address->setToolTip(QStringLiteral("双击清空地址"));
    m_country = pickList(CustomStations::countries());
    // The region row starts hidden, with the label computed for an empty country; showDraft and
    // typeChanged decide when it appears.
    m_regionLabel = new QLabel(CustomStations::regionLabel(QString()));
    m_region = new QLineEdit;
    m_language = pickList(CustomStations::languages());
    m_bitRate = pickList(CustomStations::bitRates());
    m_weibo = new QLineEdit;
    m_listen = new QLineEdit;
    m_listen->setEnabled(false);
    form->addRow(QStringLiteral("电台名称: "), m_name);
    form->addRow(QStringLiteral("播放地址: "), m_address);
    form->addRow(QStringLiteral("电台国家:"), m_country);
    form->addRow(m_regionLabel, m_region);
    form->addRow(QStringLiteral("电台语种:"), m_language);
    form->addRow(QStringLiteral("编码率："), m_bitRate);
    form->addRow(QStringLiteral("微博|官网: "), m_weibo);
    form->addRow(QStringLiteral("收听电视地址(m3u8):"), m_listen);
    m_regionLabel->hide();
    m_region->hide();

    // The TV listening address follows every change of the address, even
    // while it is disabled.
    connect(m_address, &QLineEdit::textChanged, m_listen, &QLineEdit::setText);
    // The region label's wording follows whatever country text is shown or typed.
    connect(m_country, &QComboBox::currentTextChanged, this,
            [this](const QString &country) { m_regionLabel->setText(CustomStations::regionLabel(country)); });
    // The filter below handles focus-out, double-click and paste on the address field.
    m_address->installEventFilter(this);
    return m_info;
}

QWidget *CustomStationDialog::buildOptions()
{
    auto *box = new QGroupBox(QStringLiteral("其他"));
    auto *column = new QVBoxLayout(box);
    m_favourite = new QCheckBox(QStringLiteral("添加到收藏夹"));
    m_play = new QCheckBox(QStringLiteral("添加 | 修改后直接播放"));
    m_mail = new QCheckBox(QStringLiteral("添加 | 修改电台的同时提交给软件作者"));
    // Offered once the owner gives the submission (setSubmission).
    m_mail->setEnabled(false);
    m_inGroup = new QCheckBox(QStringLiteral("添加到下列分组中:"));
    m_groups = new QComboBox;
    m_groups->setEditable(false);
    m_groups->setEnabled(false);
    // Overwrite only takes effect in add mode: openModify disables it, and draft() drops it in
    // modify mode.
    m_overwrite = new QCheckBox(QStringLiteral("覆盖原电台内容 (警告！此项操作不能撤回)"));
    m_testAfterPaste = new QCheckBox(QStringLiteral("粘贴电台地址后自动检测其有效性"));
    column->addWidget(m_favourite);
    column->addWidget(m_play);
    column->addWidget(m_mail);
    auto *groupRow = new QHBoxLayout;
    groupRow->addWidget(m_inGroup);
    groupRow->addWidget(m_groups, 1);
    column->addLayout(groupRow);
    column->addWidget(m_overwrite);
    column->addWidget(m_testAfterPaste);
    // The group list is usable only while its check box is ticked; showDraft's setChecked also
    // drives this.
    connect(m_inGroup, &QCheckBox::toggled, m_groups, &QWidget::setEnabled);
    return box;
}

void CustomStationDialog::openAdd()
{
    // Add mode starts from an empty draft, whose NoType clears both type buttons.
    m_stations.showAllStations();
    showDraft(StationDraft());
    setWindowTitle(QStringLiteral("新建电台 | 电视台"));
    m_save->setText(QStringLiteral("添加"));
    m_recordTools->hide();
    m_altM->setEnabled(false); // the button's mnemonic
}

void CustomStationDialog::openModify()
{
    loadCurrent();
    // The options are read onto a copy of the loaded draft, and only the six check boxes are then
    // set from it.
    StationDraft options = draft();
    EditorOptions::load(optionsPath(), options);
    m_favourite->setChecked(options.favourite);
    m_play->setChecked(options.play);
    m_mail->setChecked(options.mail);
    m_inGroup->setChecked(options.inGroup);
    m_overwrite->setChecked(options.overwrite);
    m_testAfterPaste->setChecked(options.testAfterPaste);
    // Groups are filled only in modify mode. In add mode the list stays empty, so draft().group is
    // empty text.
    m_groups->addItems(m_marks.groupNames());
    m_groups->setCurrentIndex(m_groups->count() > 0 ? 0 : -1);
    m_regionLabel->setText(CustomStations::regionLabel(m_country->currentText()));
    m_saveAndContinue->setEnabled(false);
    m_clear->setEnabled(false);
    m_overwrite->setEnabled(false);
    m_recordTools->show();
    setWindowTitle(QStringLiteral("修改电台 | 电视台"));
}

// The current form goes to CustomStations as a draft, and the draft it returns is shown; the save
// button then reads "修改".
void CustomStationDialog::loadCurrent()
{
    showDraft(m_stations.loadCurrent(draft()));
    m_save->setText(QStringLiteral("修改"));
}

void CustomStationDialog::showDraft(const StationDraft &d)
{
    // An exclusive group cannot be left with nothing checked, so exclusivity is lifted briefly to
    // clear both buttons.
    if (d.type == StationDraft::NoType) {
        m_type->setExclusive(false);
        m_audio->setChecked(false);
        m_tv->setChecked(false);
        m_type->setExclusive(true);
    } else {
        // Any type other than NoType must be Audio or Tv, the only ids registered in build.
        m_type->button(d.type)->setChecked(true);
    }
    const bool tv = d.type == StationDraft::Tv;
    m_info->setTitle(CustomStations::infoCaption(d.type));
    // The region row is shown for every type except Audio, NoType included.
    m_regionLabel->setVisible(d.type != StationDraft::Audio);
    m_region->setVisible(d.type != StationDraft::Audio);
    m_region->setText(d.region);
    m_listen->setEnabled(tv);
    // Setting the address copies it into the listen field through textChanged. The listen address
    // is set after it, so the draft's own listen address is what remains.
    m_address->setText(d.address);
    m_name->setText(d.name);
    m_listen->setText(d.listenAddress);
    m_country->setCurrentText(d.country);
    m_bitRate->setCurrentText(d.bitRate);
    m_language->setCurrentText(d.language);
    m_weibo->setText(d.weibo);
    m_favourite->setChecked(d.favourite);
    m_play->setChecked(d.play);
    m_mail->setChecked(d.mail);
    m_inGroup->setChecked(d.inGroup);
    m_overwrite->setChecked(d.overwrite);
    m_testAfterPaste->setChecked(d.testAfterPaste);
}

StationDraft CustomStationDialog::draft() const
{
    StationDraft d;
    // This is -1 when no type button is checked.
    d.type = m_type->checkedId();
    d.name = m_name->text();
    d.address = m_address->text();
    d.country = m_country->currentText();
    d.region = m_region->text();
    d.language = m_language->currentText();
    d.bitRate = m_bitRate->currentText();
    d.weibo = m_weibo->text();
    d.listenAddress = m_listen->text();
    d.group = m_groups->currentText();
    d.favourite = m_favourite->isChecked();
    d.play = m_play->isChecked();
    d.mail = m_mail->isChecked();
    d.inGroup = m_inGroup->isChecked();
    // Example: in modify mode a ticked overwrite box still gives false.
    d.overwrite = m_overwrite->isChecked() && m_mode == CustomStations::Mode::Add;
    d.testAfterPaste = m_testAfterPaste->isChecked();
    return d;
}

void CustomStationDialog::setSmartImport(std::function<void()> smartImport)
{
    m_smartImportCommand = std::move(smartImport);
    // An empty function leaves the button disabled.
    m_smartImport->setEnabled(bool(m_smartImportCommand));
}

void CustomStationDialog::setSubmission(std::function<void(const StationDraft &)> submit)
{
    m_submit = std::move(submit);
    m_mail->setEnabled(bool(m_submit));
}

void CustomStationDialog::typeChanged(int type)
{
    m_info->setTitle(CustomStations::infoCaption(type));
    const bool tv = type == StationDraft::Tv;
    m_regionLabel->setVisible(tv);
    m_region->setVisible(tv);
    m_listen->setEnabled(tv);
    // Switching to TV copies the current address into the listen field; switching to audio clears
    // that field.
    m_listen->setText(tv ? m_address->text() : QString());
}

bool CustomStationDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_address)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusOut:
        // For audio stations, leaving the field strips the listen suffix from the address.
        if (m_type->checkedId() == StationDraft::Audio)
            m_address->setText(CustomStations::withoutListenSuffix(m_address->text()));
        break;
    case QEvent::MouseButtonDblClick:
        m_address->clear();
        m_listen->clear();
        // Returning true consumes the double click, so the line edit never sees it and does not
        // select a word.
        return true;
    case QEvent::KeyPress:
        // Ctrl+V pastes as usual and then tests when the option says so.
        if (static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste) && m_testAfterPaste->isChecked())
            QTimer::singleShot(0, this, &CustomStationDialog::testAddress);
        break;
    default: break;
    }
    return QDialog::eventFilter(watched, event);
}

void CustomStationDialog::pasteAddress()
{
    m_address->clear();
    const QString text = QGuiApplication::clipboard()->text();
    m_address->setText(text);
    if (m_type->checkedId() == StationDraft::Tv)
        m_listen->setText(text);
    if (m_testAfterPaste->isChecked())
        testAddress();
}

void CustomStationDialog::testAddress()
{
    m_tester->test(m_address->text());
}

void CustomStationDialog::showTestResult(bool ok)
{
    m_test->setToolTip(AddressTester::hint(ok));
    m_test->setIcon(style()->standardIcon(ok ? QStyle::SP_DialogApplyButton : QStyle::SP_MessageBoxCritical));
}

void CustomStationDialog::resetTestButton()
{
    m_test->setToolTip(QString());
    m_test->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
}

void CustomStationDialog::save()
{
    const StationDraft d = draft();
    // Any result other than Saved keeps the dialog open. The address field takes focus when
    // addressAccepted refuses that address.
    if (m_stations.save(d, m_mode) != CustomStations::Saved::Saved) {
        if (!CustomStations::addressAccepted(d.address, false))
            m_address->setFocus();
        return;
    }
    // The submission runs only after a successful save, with the dialog hidden, and only when mail
    // is ticked and a callback was given.
    if (d.mail && m_submit) {
        hide();
        m_submit(d);
    }
    // The station is played by the name in the field once it is saved.
    if (d.play)
        m_commands.playByName(m_name->text());
    accept();
}

void CustomStationDialog::saveAndContinue()
{
    const StationDraft d = draft();
    const CustomStations::Saved saved = m_stations.saveAndContinue(d, m_mode);
    // After a refusal, focus goes to the address only when both name and address are filled in.
    // Any other non-Saved result leaves the form as it was.
    if (saved == CustomStations::Saved::Refused) {
        if (!d.name.isEmpty() && !d.address.isEmpty())
            m_address->setFocus();
        return;
    }
    if (saved == CustomStations::Saved::Saved)
        clearRecord();
}

void CustomStationDialog::clearRecord()
{
    m_name->clear();
    m_address->clear();
    m_weibo->clear();
    m_listen->clear();
    m_name->setFocus();
}

void CustomStationDialog::done(int result)
{
    // done runs for accept and reject alike, so the options are saved on every close. A failure
    // shows an error with the path, and the dialog still closes.
    if (!EditorOptions::save(optionsPath(), draft()))
        Prompter::current().error(QStringLiteral("选项保存失败：") + optionsPath());
    // The test button goes back to the play icon with no hint.
    resetTestButton();
    QDialog::done(result);
}

} // namespace kes
