/*
 * Builds the settings window. A list of page icons on the left drives a stack of pages on the
 * right, and each list item stores its page's stack index, so pages without an item can sit in the
 * stack too. Nearly every control is bound straight to a setting through SettingControls, so a
 * change reaches the live settings at once. OK, Apply and Cancel go to a form object built over
 * the same settings, and every way of closing ends in done(). Callers open the window with
 * openModal, or with prepareOpen, which emits opening, picks the page and centres the window.
 */
#include "app/SettingsDialog.h"

#include "app/AppIcons.h"
#include "app/KindleSettingsPage.h"
#include "app/SettingControls.h"
#include "app/UserProfileBox.h"
#include "net/Services.h"
#include "platform/AutostartEntry.h"
#include "platform/Prompter.h"
#include "playback/PlaybackCommands.h"
#include "playback/SoundControl.h"
#include "playback/SpectrumRenderer.h"
#include "settings/LocationLookup.h"
#include "settings/SettingLists.h"
#include "settings/Settings.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDesktopServices>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace kes {

namespace {

// The page list's fixed width; its grid cells are eight pixels narrower.
constexpr int ListWidth = 112;

// Makes a check box bound to a boolean setting. The object name is set only when one is given.
QCheckBox *check(Settings &settings, const QString &caption, SettingKey key, const char *name = nullptr)
{
    auto *box = new QCheckBox(caption);
    if (name)
        box->setObjectName(QLatin1String(name));
    SettingControls::bindCheck(settings, box, key);
    return box;
}

// A list bound by item index: the setting holds the position in `items`, not the text.
QComboBox *list(Settings &settings, const QStringList &items, SettingKey key, const char *name)
{
    auto *box = new QComboBox;
    box->setObjectName(QLatin1String(name));
    box->addItems(items);
    SettingControls::bindIndex(settings, box, key);
    return box;
}

// Buttons are added to `into` in caption order, and that order becomes their ids once the list is
// passed to bindChoice.
QList<QRadioButton *> choices(const QStringList &captions, QBoxLayout *into)
{
    QList<QRadioButton *> buttons;
    for (const QString &caption : captions) {
        buttons.append(new QRadioButton(caption));
        into->addWidget(buttons.last());
    }
    return buttons;
}

// Colours are stored as integers in the Windows byte order; reading them goes through the spectrum
// renderer's converter.
QColor fromWindows(int value)
{
    return SpectrumRenderer::fromWindowsColor(value);
}

int toWindows(const QColor &colour)
{
    // Red goes into the low byte, green into the next and blue into the third. Pure red gives 255;
    // pure blue gives 255 << 16 = 16711680.
    return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

QIcon swatch(const QColor &colour)
{
    // A 40×16 colour sample with a one-pixel grey frame. The rect is shrunk by one because
    // drawRect's outline reaches one pixel past the right and bottom edges.
    QPixmap pixmap(40, 16);
    pixmap.fill(colour);
    QPainter painter(&pixmap);
    painter.setPen(Qt::gray);
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return QIcon(pixmap);
}

QLabel *label(const QString &text)
{
    auto *caption = new QLabel(text);
    // Plain text, so captions are never read as rich text.
    caption->setTextFormat(Qt::PlainText);
    return caption;
}

} // namespace

SettingsDialog::SettingsDialog(Settings &settings, PlaybackCommands &commands,
                               std::function<QStringList()> outputDevices, QWidget *parent)
    : QDialog(parent)
    , m_settings(settings)
    , m_commands(commands)
    , m_outputDevices(std::move(outputDevices))
    , m_form(settings)
{
    setObjectName(QStringLiteral("settingsDialog"));
    setWindowTitle(QStringLiteral("设置"));
    // Title and close button only, and a fixed size, so the window cannot be resized or maximised.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(Width, Height);
    // White in the plain look; a theme styles this window like every other.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    // The default colour picker and link opener. Both are members, and the code below calls them
    // only through these members, so they can be replaced after construction.
    chooseColour
        = [](const QColor &current, QWidget *owner) { return QColorDialog::getColor(current, owner, QString()); };
    // A failed open only logs a warning; no prompt is shown.
    openUrl = [](const QUrl &url) {
        if (!QDesktopServices::openUrl(url))
            qWarning("Kestrune: cannot open %s", qPrintable(url.toDisplayString()));
    };

    // The device names go to the settings before the playback page is built, because
    // fillDeviceList reads them from there. With no provider the list is empty.
    m_settings.setOutputDevices(m_outputDevices ? m_outputDevices() : QStringList());

    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("settingsPageList"));
    m_list->setFixedWidth(ListWidth);
    m_list->setViewMode(QListView::IconMode);
    m_list->setFlow(QListView::TopToBottom);
    m_list->setMovement(QListView::Static);
    m_list->setIconSize(QSize(32, 32));
    // Each cell is the list's width minus eight and 62 pixels high, so the icons stack in a single
    // column.
    m_list->setGridSize(QSize(ListWidth - 8, 62));
    m_list->setSpacing(2);
    m_pages = new QStackedWidget;
    m_pages->setObjectName(QStringLiteral("settingsPages"));
    // A row is mapped to a stack index through the item's UserRole data, not the row number, since
    // unlisted pages also sit in the stack. Row -1, which showPage uses to clear the selection, is
    // ignored.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            m_pages->setCurrentIndex(m_list->item(row)->data(Qt::UserRole).toInt());
    });

    auto *body = new QHBoxLayout;
    body->addWidget(m_list);
    body->addWidget(m_pages, 1);
    auto *column = new QVBoxLayout(this);
    column->addLayout(body, 1);
    column->addWidget(buildButtons());

    // The basic page holds more groups than the window's height: it scrolls
    // instead of squeezing them.
    auto *basic = new QScrollArea;
    basic->setWidget(buildBasicPage());
    basic->setWidgetResizable(true);
    basic->setFrameShape(QFrame::NoFrame);
    // Pages enter the stack in the order added here, so the basic page has index 0, the playback
    // page 1, and so on.
    addPage(QStringLiteral("基本"), AppIcons::settingsPage(BasicPage), basic);
    addPage(QStringLiteral("播放"), AppIcons::settingsPage(PlaybackPage), buildPlaybackPage());
    addPage(QStringLiteral("录音 | 备份"), AppIcons::settingsPage(RecordingPage), buildRecordingPage());
    addPage(QStringLiteral("界面"), AppIcons::settingsPage(InterfacePage), buildInterfacePage());
    auto *kindle = new KindleSettingsPage(m_settings);
    // The Kindle page opens links through this dialog's openUrl member at the time of the call, so
    // a replaced opener applies there too.
    kindle->openUrl = [this](const QUrl &url) { openUrl(url); };
    addPage(QStringLiteral("Kindle"), AppIcons::settingsPage(KindlePage), kindle);
    // The reader's settings are read each time its page is opened.
    connect(m_pages, &QStackedWidget::currentChanged, this, [this, kindle](int index) {
        if (m_pages->widget(index) == kindle)
            m_settings.loadKindle();
    });
}

SettingsDialog::~SettingsDialog() = default;

int SettingsDialog::addPage(const QString &title, const QIcon &icon, QWidget *page)
{
    // The widget goes into the stack first; its stack index is then stored on the list item for
    // the row-to-page mapping.
    const int index = addUnlistedPage(page);
    auto *item = new QListWidgetItem(icon, title, m_list);
    item->setData(Qt::UserRole, index);
    item->setTextAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    return index;
}

int SettingsDialog::addUnlistedPage(QWidget *page)
{
    return m_pages->addWidget(page);
}

void SettingsDialog::showPage(int index)
{
    // Finds the row whose stored index matches; selecting it switches the page through
    // currentRowChanged.
    for (int row = 0; row < m_list->count(); ++row) {
        if (m_list->item(row)->data(Qt::UserRole).toInt() == index) {
            m_list->setCurrentRow(row);
            return;
        }
    }
    // An unlisted page: clearing the selection emits row -1, which the handler ignores, and the
    // stack is switched directly. Because the row is now -1, selecting any listed page later is a
    // real change and emits the signal.
    m_list->setCurrentRow(-1);
    m_pages->setCurrentIndex(index);
}

QWidget *SettingsDialog::page(int index) const
{
    return m_pages->widget(index);
}

int SettingsDialog::currentPage() const
{
    return m_pages->currentIndex();
}

void SettingsDialog::prepareOpen(int page)
{
    // Kept above other windows while open.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Listeners of opening run before the page switch and before the window is moved.
    Q_EMIT opening();
    showPage(page);
    // Centres the window on the parent's screen, or on its own screen when it has no parent: the
    // centre of the available area minus the dialog's own centre gives its top-left corner.
    if (const QScreen *screen = parentWidget() ? parentWidget()->screen() : this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void SettingsDialog::openModal(int page)
{
    prepareOpen(page);
    // Blocks until the dialog closes; accept, reject and the title bar's close button all end in
    // done().
    exec();
}

void SettingsDialog::done(int result)
{
    // The form is told the window is closing before QDialog finishes the close.
    m_form.closed();
    // The autostart entry is written from the check box on every close, Cancel included, so Cancel
    // does not undo a change to it.
    AutostartEntry::apply(m_autostart->isChecked());
    QDialog::done(result);
}

void SettingsDialog::okClicked()
{
    // saving is emitted first, so listeners such as the profile box commit their pending text
    // before the form acts.
    Q_EMIT saving();
    // The window closes only when the form reports success; a false result leaves it open.
    if (m_form.ok())
        accept();
}

void SettingsDialog::applyClicked()
{
    Q_EMIT saving();
    // The Apply button is greyed only after a successful apply.
    if (m_form.apply())
        m_apply->setEnabled(false);
}

void SettingsDialog::cancelClicked()
{
    // The form is told first; reject() then leads to done(), which calls the form's closed() as
    // well.
    m_form.cancel();
    reject();
}

QWidget *SettingsDialog::buildButtons()
{
    auto *strip = new QWidget;
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    auto *papers = new QPushButton(QStringLiteral("免费查看每日报刊"));
    papers->setObjectName(QStringLiteral("freePapersButton"));
    papers->setAutoDefault(false);
    connect(papers, &QPushButton::clicked, this, [this] {
        // The site root is read from the services file at each click; without one, only a warning
        // is logged.
        const QString root = Services::load().siteRoot();
        if (root.isEmpty()) {
            qWarning("Kestrune: no product web site in services.ini; the newspaper page cannot open");
            return;
        }
        openUrl(QUrl(root + QStringLiteral("/freemag")));
    });
    m_ok = new QPushButton(QStringLiteral("确定"));
    m_cancel = new QPushButton(QStringLiteral("取消"));
    m_apply = new QPushButton(QStringLiteral("应用"));
    // No button in the strip is auto-default, so pressing Enter in a field presses none of them.
    for (QPushButton *button : {m_ok, m_cancel, m_apply})
        button->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, &SettingsDialog::okClicked);
    connect(m_cancel, &QPushButton::clicked, this, &SettingsDialog::cancelClicked);
    connect(m_apply, &QPushButton::clicked, this, &SettingsDialog::applyClicked);
    row->addWidget(papers);
    row->addStretch(1);
    row->addWidget(m_ok);
    row->addWidget(m_cancel);
    row->addWidget(m_apply);
    return strip;
}

// ---- "基本" ------------------------------------------------------------------

QWidget *SettingsDialog::buildBasicPage()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);

    auto *startMode = new QGroupBox(QStringLiteral("程序开机显示方式"));
    auto *startModeRow = new QHBoxLayout(startMode);
    // Choice settings store the checked button's position in the list returned by SettingLists.
    SettingControls::bindChoice(m_settings, choices(SettingLists::startWindowModes(), startModeRow),
                                SettingKey::StartHidden);
    column->addWidget(startMode);

    auto *startRow = new QHBoxLayout;
    startRow->addWidget(label(QStringLiteral("启动后自动定位到")));
    startRow->addWidget(list(m_settings, SettingLists::startNodes(), SettingKey::StartupCategory, "startNodeBox"), 1);
    column->addLayout(startRow);

    // Not a setting: the desktop's autostart entry, read at creation and
    // written whenever the window closes.
    m_autostart = new QCheckBox(QStringLiteral("开机时自动启动"));
    m_autostart->setObjectName(QStringLiteral("autostartBox"));
    m_autostart->setChecked(AutostartEntry::isEnabled());
    column->addWidget(m_autostart);
    column->addWidget(check(m_settings, QStringLiteral("启动选项"), SettingKey::RunStartAction, "startOptionsBox"));
    auto *actions = new QGroupBox;
    actions->setObjectName(QStringLiteral("startActionGroup"));
    auto *actionGrid = new QVBoxLayout(actions);
    SettingControls::bindChoice(m_settings, choices(SettingLists::startActions(), actionGrid), SettingKey::StartAction);
    // The action choices are greyed while the 启动选项 box is off.
    SettingControls::enableWith(m_settings, actions, SettingKey::RunStartAction);
    column->addWidget(actions);

    auto *tv = new QGroupBox(QStringLiteral("电视台播放窗口设定"));
    auto *tvRow = new QHBoxLayout(tv);
    SettingControls::bindChoice(m_settings, choices(SettingLists::tvWindowModes(), tvRow), SettingKey::TvWindowSize);
    auto *size = new QWidget;
    size->setObjectName(QStringLiteral("tvWindowSizeFields"));
    auto *sizeRow = new QHBoxLayout(size);
    sizeRow->setContentsMargins(0, 0, 0, 0);
    auto *width = new QLineEdit;
    auto *height = new QLineEdit;
    for (QLineEdit *edit : {width, height})
        edit->setFixedWidth(48);
    // The width and height are written to the settings as the text typed, with each keystroke.
    SettingControls::bindText(m_settings, width, SettingKey::TvWindowWidth);
    SettingControls::bindText(m_settings, height, SettingKey::TvWindowHeight);
    sizeRow->addWidget(label(QStringLiteral("窗口播放宽度：")));
    sizeRow->addWidget(width);
    sizeRow->addWidget(label(QStringLiteral("窗口播放高度：")));
    sizeRow->addWidget(height);
    tvRow->addWidget(size);
    // The size fields show only for the custom size.
    auto showSize = [this, size] { size->setVisible(m_settings.intValue(SettingKey::TvWindowSize) == 2); };
    // Applied once now, then again on each change of the size choice.
    showSize();
    m_settings.onChange(SettingKey::TvWindowSize, size, showSize);
    column->addWidget(tv);

    auto *update = new QGroupBox(QStringLiteral("更新"));
    auto *updateGrid = new QGridLayout(update);
    updateGrid->addWidget(check(m_settings, QStringLiteral("自动检查更新版本"), SettingKey::CheckForUpdates), 0, 0);
    m_checkUpdate = new QPushButton(QStringLiteral("立即检查..."));
    m_checkUpdate->setObjectName(QStringLiteral("checkUpdateButton"));
    updateGrid->addWidget(m_checkUpdate, 0, 1);
    updateGrid->addWidget(label(QStringLiteral("当前数据库版本:")), 1, 0);
    auto *version = new QLineEdit;
    version->setReadOnly(true);
    // Read-only, but bound by text, so it follows the setting whenever the catalogue version
    // changes.
    SettingControls::bindText(m_settings, version, SettingKey::CatalogueVersion);
    updateGrid->addWidget(version, 1, 1);
    auto *updateNow = new QPushButton(QStringLiteral("立即更新"));
    updateNow->setObjectName(QStringLiteral("updateCatalogueButton"));
    updateNow->setAutoDefault(false);
    updateGrid->addWidget(updateNow, 1, 2);
    column->addWidget(update);

    column->addWidget(check(m_settings, QStringLiteral("开启开机语音"), SettingKey::GreetingSound));
    column->addWidget(check(m_settings, QStringLiteral("退出时清空\"单键播放\"列表"), SettingKey::ClearPresetsOnExit));
    column->addWidget(
        check(m_settings, QStringLiteral("开启定时功能 (可减少资源，需重启生效)"), SettingKey::PlanRunnerEnabled));
    column->addWidget(check(m_settings, QStringLiteral("开启“猜你喜欢”功能  (需重启起效)"), SettingKey::GuessYouLike));
    auto *collapseRow = new QHBoxLayout;
    collapseRow->addWidget(
        check(m_settings, QStringLiteral("当分组数超过"), SettingKey::CollapseFavourites, "collapseBox"));
    auto *threshold = new QComboBox;
    threshold->setObjectName(QStringLiteral("thresholdBox"));
    threshold->addItems(SettingLists::groupThresholds());
    // The threshold is kept as the chosen text, not the list position, and its list is greyed
    // while collapsing is off.
    SettingControls::bindText(m_settings, threshold, SettingKey::CollapseThreshold);
    SettingControls::enableWith(m_settings, threshold, SettingKey::CollapseFavourites);
    collapseRow->addWidget(threshold);
    collapseRow->addWidget(label(QStringLiteral("个后(不包括根目录)，则收藏夹智能收缩")));
    collapseRow->addStretch(1);
    column->addLayout(collapseRow);
    auto *profile = new UserProfileBox(m_settings);
    // The profile box commits its mailbox when saving is emitted, which OK and Apply do before the
    // form runs.
    connect(this, &SettingsDialog::saving, profile, &UserProfileBox::commitMailbox);
    column->addWidget(profile);
    column->addStretch(1);
    return page;
}

// ---- "播放" ------------------------------------------------------------------

QWidget *SettingsDialog::buildPlaybackPage()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->addWidget(check(m_settings, QStringLiteral("播放时强制关闭下载工具"), SettingKey::KillDownloadManagers));
    column->addWidget(check(m_settings, QStringLiteral("定时播放 | 录音时禁止静音"), SettingKey::PlanSetsSystemVolume));

    auto *genreRow = new QHBoxLayout;
    genreRow->addWidget(label(QStringLiteral("自定义流派播放配置:")));
    genreRow->addWidget(list(m_settings, SettingLists::genreTexts(), SettingKey::BlindBoxGenre, "genreBox"), 1);
    column->addLayout(genreRow);

    auto *volume = new QGroupBox(QStringLiteral("定时播放音量:"));
    auto *volumeRow = new QHBoxLayout(volume);
    SettingControls::bindChoice(m_settings, choices(SettingLists::timedVolumes(), volumeRow),
                                SettingKey::PlanVolumeLevel);
    column->addWidget(volume);

    auto *bufferRow = new QHBoxLayout;
    bufferRow->addWidget(label(QStringLiteral("缓存")));
    bufferRow->addWidget(list(m_settings, SettingLists::bufferChoices(), SettingKey::BufferChoice, "bufferBox"));
    bufferRow->addWidget(label(QStringLiteral("秒后开始播放")));
    bufferRow->addStretch(1);
    column->addLayout(bufferRow);

    auto *speedRow = new QHBoxLayout;
    m_speed = new QSlider(Qt::Horizontal);
    m_speed->setObjectName(QStringLiteral("speedSlider"));
    // The slider uses SoundControl's range and step, in the same units that
    // PlaybackCommands::speed() returns.
    m_speed->setRange(SoundControl::MinSpeed, SoundControl::MaxSpeed);
    m_speed->setPageStep(SoundControl::SpeedStep);
    m_speed->setValue(m_commands.speed());
    // Not a setting: the slider drives playback directly. speedChanged moves the slider back with
    // its signals blocked, so the value does not return to setSpeed.
    connect(m_speed, &QSlider::valueChanged, &m_commands, &PlaybackCommands::setSpeed);
    connect(&m_commands, &PlaybackCommands::speedChanged, m_speed, [this](int hz) {
        const QSignalBlocker blocker(m_speed);
        m_speed->setValue(hz);
    });
    auto *normal = new QPushButton(QStringLiteral("切换到正常语速"));
    normal->setObjectName(QStringLiteral("normalSpeedButton"));
    normal->setAutoDefault(false);
    // Resetting the speed moves the slider through speedChanged as well.
    connect(normal, &QPushButton::clicked, &m_commands, &PlaybackCommands::normalSpeed);
    speedRow->addWidget(label(QStringLiteral("慢")));
    speedRow->addWidget(m_speed, 1);
    speedRow->addWidget(label(QStringLiteral("快")));
    speedRow->addWidget(normal);
    column->addLayout(speedRow);

    buildDeviceList(page);
    return page;
}

void SettingsDialog::buildDeviceList(QWidget *page)
{
    // Adds to the page's column; the page must already have a QVBoxLayout, as buildPlaybackPage
    // gives it.
    auto *column = static_cast<QVBoxLayout *>(page->layout());
    column->addWidget(label(QStringLiteral("音频输出设备：(播放下一个电台有效)")));
    m_devices = new QListWidget;
    m_devices->setObjectName(QStringLiteral("deviceList"));
    column->addWidget(m_devices, 1);
    // Picking a device other than the first gives up the automatic choice.
    connect(m_devices, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const int row = m_devices->row(item);
        if (row != 0)
            m_settings.setValue(SettingKey::AutoOutputDevice, false);
        // Clicking row 0 leaves the automatic setting as it is; clicking row 3, for example, turns
        // it off and then stores 3.
        m_settings.setValue(SettingKey::OutputDevice, row);
    });
    // A change from elsewhere moves the selection with signals blocked.
    m_settings.onChange(SettingKey::OutputDevice, m_devices, [this] {
        const QSignalBlocker blocker(m_devices);
        m_devices->setCurrentRow(m_settings.intValue(SettingKey::OutputDevice));
    });
    auto *row = new QHBoxLayout;
    row->addWidget(
        check(m_settings, QStringLiteral("自动匹配输出设备"), SettingKey::AutoOutputDevice, "autoDeviceBox"));
    row->addStretch(1);
    auto *rescan = new QPushButton(QStringLiteral("扫描新添加设备"));
    rescan->setObjectName(QStringLiteral("rescanButton"));
    rescan->setAutoDefault(false);
    connect(rescan, &QPushButton::clicked, this, [this] {
        // The settings get a fresh device list first, then the view is rebuilt from them.
        m_settings.rescanOutputDevices(m_outputDevices ? m_outputDevices() : QStringList());
        fillDeviceList();
    });
    row->addWidget(rescan);
    column->addLayout(row);
    fillDeviceList();
}

void SettingsDialog::fillDeviceList()
{
    // Signals are blocked while the list is cleared and refilled; the stored row is selected
    // afterwards.
    const QSignalBlocker blocker(m_devices);
    m_devices->clear();
    for (const QString &name : m_settings.outputDevices())
        new QListWidgetItem(name, m_devices);
    m_devices->setCurrentRow(m_settings.intValue(SettingKey::OutputDevice));
}

// ---- "录音 | 备份" -------------------------------------------------------------

QWidget *SettingsDialog::buildRecordingPage()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->addWidget(label(QStringLiteral("录音文件存放目录:")));
    auto *folderRow = new QHBoxLayout;
    auto *folder = new QLineEdit;
    folder->setObjectName(QStringLiteral("recordingFolderEdit"));
    SettingControls::bindText(m_settings, folder, SettingKey::RecordingFolder);
    auto *choose = new QPushButton(QStringLiteral("选择目录"));
    choose->setObjectName(QStringLiteral("chooseRecordingFolderButton"));
    connect(choose, &QPushButton::clicked, this,
            [this] { chooseFolder(SettingKey::RecordingFolder, QStringLiteral("请选择录音文件的存放目录:")); });
    auto *open = new QPushButton(QStringLiteral("打开录音目录"));
    open->setObjectName(QStringLiteral("openRecordingFolderButton"));
    connect(open, &QPushButton::clicked, this,
            [this] { openFolder(SettingKey::RecordingFolder, QStringLiteral("请先设置录音存放目录。")); });
    for (QPushButton *button : {choose, open})
        button->setAutoDefault(false);
    folderRow->addWidget(folder, 1);
    folderRow->addWidget(choose);
    folderRow->addWidget(open);
    column->addLayout(folderRow);

    column->addWidget(check(m_settings, QStringLiteral("录音结束后打开目录"), SettingKey::OpenFolderAfterRecording,
                            "openAfterRecordingBox"));
    auto *cloudRow = new QHBoxLayout;
    cloudRow->addWidget(check(m_settings, QStringLiteral("录音结束后开启在线网盘"),
                              SettingKey::OpenCloudDriveAfterRecording, "cloudDriveSwitch"));
    QComboBox *drives = list(m_settings, SettingLists::cloudDrives(), SettingKey::CloudDrive, "cloudDriveBox");
    // The drive list is greyed while the cloud-drive switch is off.
    SettingControls::enableWith(m_settings, drives, SettingKey::OpenCloudDriveAfterRecording);
    cloudRow->addWidget(drives, 1);
    column->addLayout(cloudRow);
    column->addWidget(check(m_settings, QStringLiteral("设置为后台录音功能"), SettingKey::BackgroundRecording));
    column->addStretch(1);
    return page;
}

void SettingsDialog::chooseFolder(SettingKey key, const QString &title)
{
    // The picker starts at the folder now stored. An empty answer, as QFileDialog gives on cancel,
    // leaves the setting unchanged.
    const QString folder = Prompter::current().existingDirectory(title, m_settings.stringValue(key));
    if (!folder.isEmpty())
        m_settings.setValue(key, folder);
}

void SettingsDialog::openQrFolder()
{
    openFolder(SettingKey::QrFolder, QStringLiteral("请先设置二维码存放目录。"));
}

void SettingsDialog::openFolder(SettingKey key, const QString &emptyText)
{
    const QString folder = m_settings.stringValue(key);
    // Nothing is stored yet, so a topmost warning is shown and nothing opens.
    if (folder.isEmpty()) {
        Prompter::current().show(
            {emptyText, QStringLiteral("Kestrune"), Prompter::Icon::Warning, Prompter::Buttons::Ok, true});
        return;
    }
    // Opened through openUrl as a file URL, so a replaced opener handles folders too.
    openUrl(QUrl::fromLocalFile(folder));
}

// ---- "界面" ------------------------------------------------------------------

QWidget *SettingsDialog::buildInterfacePage()
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    auto *switches = new QGridLayout;
    switches->addWidget(check(m_settings, QStringLiteral("关闭动态频谱显示"), SettingKey::SpectrumOff), 0, 0);
    switches->addWidget(check(m_settings, QStringLiteral("关闭歌名显示"), SettingKey::HideSongTitle), 0, 1);
    switches->addWidget(check(m_settings, QStringLiteral("关闭各国时间显示"), SettingKey::HideWorldClock), 1, 0);
    switches->addWidget(check(m_settings, QStringLiteral("循环播放音乐文件"), SettingKey::LoopLocalFiles), 1, 1);
    column->addLayout(switches);

    auto *colours = new QGridLayout;
    colours->addWidget(label(QStringLiteral("将电视台字体颜色设置为：")), 0, 0);
    colours->addWidget(colourBox(SettingKey::TvFontColour), 0, 1);
    colours->addWidget(label(QStringLiteral("频谱颜色设置为：")), 1, 0);
    colours->addWidget(colourBox(SettingKey::SpectrumColour), 1, 1);
    auto *defaultRow = new QHBoxLayout;
    defaultRow->addWidget(
        check(m_settings, QStringLiteral("使用此颜色"), SettingKey::DefaultSpectrumColour, "defaultColourBox"));
    auto *fixed = new QLabel;
    // A fixed sample of the renderer's default pen colour, next to the check box that selects it.
    fixed->setPixmap(swatch(SpectrumRenderer::penColor(true, 0)).pixmap(40, 16));
    defaultRow->addWidget(fixed);
    defaultRow->addWidget(label(QStringLiteral("作为默认色")));
    defaultRow->addStretch(1);
    colours->addLayout(defaultRow, 1, 2);
    colours->setColumnStretch(2, 1);
    column->addLayout(colours);

    auto *tv = new QGroupBox(QStringLiteral("电视台"));
    auto *tvRow = new QHBoxLayout(tv);
    tvRow->addWidget(check(m_settings, QStringLiteral("启用电视台模式"), SettingKey::TvModeEnabled, "tvModeBox"));
    // The TV engine is part of the program and cannot be switched off.
    auto *engine = new QCheckBox(QStringLiteral("启用 Aplayer 播放插件"));
    engine->setObjectName(QStringLiteral("tvEngineBox"));
    engine->setChecked(true);
    engine->setEnabled(false);
    tvRow->addWidget(engine);
    tvRow->addStretch(1);
    column->addWidget(tv);

    column->addWidget(buildProvinceRow());
    column->addWidget(buildQrGroup());
    column->addStretch(1);
    return page;
}

QToolButton *SettingsDialog::colourBox(SettingKey key)
{
    auto *box = new QToolButton;
    // Only two keys are passed here; any key other than the TV font colour gets the spectrum box's
    // name.
    box->setObjectName(key == SettingKey::TvFontColour ? QStringLiteral("tvFontColourBox")
                                                       : QStringLiteral("spectrumColourBox"));
    box->setToolTip(QStringLiteral("单击切换颜色"));
    box->setIconSize(QSize(40, 16));
    box->setAutoRaise(true);
    // The icon follows the setting, including changes made elsewhere.
    auto show = [this, box, key] { box->setIcon(swatch(fromWindows(m_settings.intValue(key)))); };
    show();
    m_settings.onChange(key, box, show);
    connect(box, &QToolButton::clicked, this, [this, key] {
        // The picker starts at the stored colour. An invalid result, as QColorDialog gives on
        // cancel, writes nothing.
        const QColor chosen = chooseColour(fromWindows(m_settings.intValue(key)), this);
        if (chosen.isValid())
            m_settings.setValue(key, toWindows(chosen));
    });
    return box;
}

QWidget *SettingsDialog::buildProvinceRow()
{
    auto *group = new QGroupBox(QStringLiteral("本地媒体设定"));
    auto *row = new QHBoxLayout(group);
    m_province = new QComboBox;
    m_province->setObjectName(QStringLiteral("provinceBox"));
    // Editable with NoInsert: a typed name is kept as the setting's text but is never added to the
    // list.
    m_province->setEditable(true);
    m_province->setInsertPolicy(QComboBox::NoInsert);
    m_province->addItems(SettingLists::provinces());
    m_province->setToolTip(QStringLiteral("手动输入您所在的省 | 直辖市"));
    SettingControls::bindText(m_settings, m_province, SettingKey::Province);
    m_locate = new QPushButton(QStringLiteral("自动获取位置"));
    m_locate->setObjectName(QStringLiteral("locateButton"));
    m_locate->setAutoDefault(false);
    m_locating = label(QStringLiteral("正在获取..."));
    m_locating->setObjectName(QStringLiteral("locatingLabel"));
    m_locating->hide();
    // Owned by the dialog; its finished signal is handled in locationFound.
    m_lookup = new LocationLookup(this);
    connect(m_locate, &QPushButton::clicked, this, &SettingsDialog::locateAutomatically);
    connect(m_lookup, &LocationLookup::finished, this, &SettingsDialog::locationFound);
    row->addWidget(m_province, 1);
    row->addWidget(m_locate);
    row->addWidget(m_locating);
    return group;
}

void SettingsDialog::locateAutomatically()
{
    const QString address = LocationLookup::serviceAddress();
    // start() reports whether the address from the services file can be used. On failure the
    // button stays and only a warning is logged.
    if (!m_lookup->start(address)) {
        qWarning("Kestrune: no usable geolocation address in services.ini (%s)", qPrintable(address));
        return;
    }
    // The button gives way to the 正在获取... label until locationFound swaps them back.
    m_locate->hide();
    m_locating->show();
}

void SettingsDialog::locationFound(const QString &region, const QString &error)
{
    // Restored first, so a failed lookup brings the button back too.
    m_locating->hide();
    m_locate->show();
    if (region.isEmpty()) {
        qWarning("Kestrune: location lookup failed: %s", qPrintable(error));
        return;
    }
    // The region is stored before the question is asked. Any answer but OK, such as Cancel, clears
    // it back to empty and puts the focus in the box for typing.
    m_settings.setValue(SettingKey::Province, region);
    const Prompter::Answer answer = Prompter::current().show(
        {QStringLiteral("检测到您当前位置为：") + region + QStringLiteral(",  是否正确?"), QStringLiteral("Kestrune"),
         Prompter::Icon::Question, Prompter::Buttons::OkCancel, true});
    if (answer != Prompter::Answer::Ok) {
        m_settings.setValue(SettingKey::Province, QString());
        m_province->setFocus();
    }
}

QWidget *SettingsDialog::buildQrGroup()
{
    auto *group = new QGroupBox(QStringLiteral("二维码设置"));
    auto *grid = new QGridLayout(group);
    grid->addWidget(label(QStringLiteral("二维码截图保存: ")), 0, 0);
    auto *folder = new QLineEdit;
    folder->setObjectName(QStringLiteral("qrFolderEdit"));
    SettingControls::bindText(m_settings, folder, SettingKey::QrFolder);
    grid->addWidget(folder, 0, 1);
    auto *choose = new QPushButton(QStringLiteral("..."));
    choose->setObjectName(QStringLiteral("chooseQrFolderButton"));
    connect(choose, &QPushButton::clicked, this,
            [this] { chooseFolder(SettingKey::QrFolder, QStringLiteral("请选择二维码截图的保存目录:")); });
    auto *open = new QPushButton(QStringLiteral("打开"));
    open->setObjectName(QStringLiteral("openQrFolderButton"));
    // Same path as the recording folder's open button, with its own warning text when the folder
    // is not set.
    connect(open, &QPushButton::clicked, this, &SettingsDialog::openQrFolder);
    for (QPushButton *button : {choose, open})
        button->setAutoDefault(false);
    grid->addWidget(choose, 0, 2);
    grid->addWidget(open, 0, 3);
    auto *options = new QHBoxLayout;
    options->addWidget(check(m_settings, QStringLiteral("10秒后自动关闭窗口"), SettingKey::QrAutoClose));
    options->addWidget(check(m_settings, QStringLiteral("自动保存二维码"), SettingKey::QrAutoSave));
    options->addWidget(check(m_settings, QStringLiteral("完成后开启百度云网盘"), SettingKey::QrOpenCloudDrive));
    options->addWidget(check(m_settings, QStringLiteral("完成后开启目录"), SettingKey::QrOpenFolder));
    // The options span all four grid columns beneath the folder row.
    grid->addLayout(options, 1, 0, 1, 4);
    return group;
}

} // namespace kes
