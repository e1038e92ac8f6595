/*
 * Builds the e-reader settings page: the system row with the drive list and custom-folder row, the
 * local-folder row, an open-after-sync check, a button grid and a hidden help panel. Most controls
 * are bound to Settings keys through SettingControls, so each edit goes to the store at once.
 * showSystem sets what is visible from KindleSys, and it runs again whenever that setting changes.
 * The drive list is filled from the replaceable volumes function both while building and before
 * detection. openUrl must be set by the owner for the PC-reading link to do anything.
 */
#include "app/KindleSettingsPage.h"

#include "app/SettingControls.h"
#include "net/Services.h"
#include "platform/Prompter.h"
#include "settings/SettingLists.h"
#include "settings/Settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace kes {

namespace {

QLabel *label(const QString &text)
{
    auto *caption = new QLabel(text);
    caption->setTextFormat(Qt::PlainText);
    return caption;
}

// Auto-default is off, so Enter in a folder box never presses one of these buttons.
QPushButton *button(const QString &text, const char *name)
{
    auto *b = new QPushButton(text);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// The chooser opens at the folder currently stored; an empty result, as from a cancel, leaves the
// setting unchanged.
void chooseFolder(Settings &settings, SettingKey key, const QString &title)
{
    const QString folder = Prompter::current().existingDirectory(title, settings.stringValue(key));
    if (!folder.isEmpty())
        settings.setValue(key, folder);
}

// The help picture: the drive list open, the reader's volume picked.
QPixmap helpPicture()
{
    QPixmap picture(300, 110);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setPen(Qt::gray);
    p.drawRect(10, 10, 200, 22);
    p.drawText(QRect(16, 10, 180, 22), Qt::AlignVCenter, QStringLiteral("磁盘位置: "));
    p.drawText(QRect(190, 10, 20, 22), Qt::AlignCenter, QStringLiteral("▼"));
    const QStringList rows = {QStringLiteral("/media/用户/U盘"), QStringLiteral("/media/用户/Kindle"),
                              QStringLiteral("/media/用户/移动硬盘")};
    // Rows are 22 pixels tall starting at y=34, so row 1 spans y=56 to 78. That is why the red
    // pointer text sits at y=56, level with the highlighted row.
    for (int i = 0; i < rows.size(); ++i) {
        const QRect row(10, 34 + i * 22, 200, 22);
        if (i == 1) {
            p.fillRect(row, QColor(0, 120, 215));
            // The pen is set on every pass, so the text after the highlighted row goes back to
            // black.
            p.setPen(Qt::white);
        } else {
            p.setPen(Qt::black);
        }
        p.drawText(row.adjusted(6, 0, 0, 0), Qt::AlignVCenter, rows.at(i));
    }
    p.setPen(QColor(200, 0, 0));
    p.drawText(QRect(215, 56, 85, 22), Qt::AlignVCenter, QStringLiteral("← 选这一项"));
    return picture;
}

} // namespace

KindleSettingsPage::KindleSettingsPage(Settings &settings, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
{
    auto *column = new QVBoxLayout(this);
    column->addWidget(buildSystemRow());
    column->addWidget(buildLocalRow());
    auto *openAfterSync = new QCheckBox(QStringLiteral("同步完成后直接在PC端打开文件"));
    SettingControls::bindCheck(m_settings, openAfterSync, SettingKey::KindleOpen);
    column->addWidget(openAfterSync);
    column->addWidget(buildButtons());
    m_help = buildHelpPanel();
    column->addWidget(m_help);
    column->addStretch(1);
    // This runs once after all widgets exist, so the first visibility matches the stored system;
    // the onChange call keeps it current afterwards, with this page as context.
    showSystem();
    m_settings.onChange(SettingKey::KindleSys, this, [this] { showSystem(); });
}

QWidget *KindleSettingsPage::buildSystemRow()
{
    auto *box = new QWidget;
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(label(QStringLiteral("所用系统:")), 0, 0);
    auto *system = new QComboBox;
    system->setObjectName(QStringLiteral("kindleSystemBox"));
    system->addItems(SettingLists::kindleSystems());
    // The combo's index is stored under KindleSys, and showSystem compares that stored index with
    // 2.
    SettingControls::bindIndex(m_settings, system, SettingKey::KindleSys);
    grid->addWidget(system, 0, 1);

    grid->addWidget(label(QStringLiteral("磁盘位置: ")), 1, 0);
    m_drives = new QComboBox;
    m_drives->setObjectName(QStringLiteral("kindleDriveBox"));
    m_drives->setEditable(true);
    // The list is editable but adds nothing typed, so a typed path is only the bound text and
    // never becomes a list item.
    m_drives->setInsertPolicy(QComboBox::NoInsert);
    // Filling happens before binding, so the combo already holds the stored drive as its text when
    // bindText attaches it.
    fillDrives();
    SettingControls::bindText(m_settings, m_drives, SettingKey::KindleDrive);
    grid->addWidget(m_drives, 1, 1);

    m_customFolder = new QWidget;
    m_customFolder->setObjectName(QStringLiteral("kindleCustomFolder"));
    auto *customRow = new QHBoxLayout(m_customFolder);
    customRow->setContentsMargins(0, 0, 0, 0);
    auto *folder = new QLineEdit;
    folder->setObjectName(QStringLiteral("kindleFolderEdit"));
    SettingControls::bindText(m_settings, folder, SettingKey::KindleDirect);
    QPushButton *choose = button(QStringLiteral("..."), "chooseKindleFolderButton");
    choose->setToolTip(QStringLiteral("选择同步目录"));
    connect(choose, &QPushButton::clicked, this,
            [this] { chooseFolder(m_settings, SettingKey::KindleDirect, QStringLiteral("请选择电子书存放目录。")); });
    customRow->addWidget(folder, 1);
    customRow->addWidget(choose);
    grid->addWidget(m_customFolder, 2, 1);
    grid->setColumnStretch(1, 1);
    return box;
}

QWidget *KindleSettingsPage::buildLocalRow()
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(label(QStringLiteral("本地电子书保存目录: ")));
    auto *local = new QLineEdit;
    local->setObjectName(QStringLiteral("kindleLocalEdit"));
    SettingControls::bindText(m_settings, local, SettingKey::KindleLocal);
    QPushButton *choose = button(QStringLiteral("..."), "chooseLocalFolderButton");
    choose->setToolTip(QStringLiteral("选择保存目录"));
    connect(choose, &QPushButton::clicked, this, [this] {
        chooseFolder(m_settings, SettingKey::KindleLocal, QStringLiteral("请选择源|电子书的保存目录:"));
    });
    row->addWidget(local, 1);
    row->addWidget(choose);
    return box;
}

QWidget *KindleSettingsPage::buildButtons()
{
    auto *box = new QWidget;
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    QPushButton *detect = button(QStringLiteral("智能识别 Kindle"), "detectKindleButton");
    connect(detect, &QPushButton::clicked, this, [this] {
        fillDrives();
        // The list is refilled first, so the combo shows the volumes that detect is about to
        // examine.
        KindleSync::detect(m_settings, volumes());
    });
    QPushButton *how = button(QStringLiteral("查看怎么手工设置?"), "kindleHelpButton");
    connect(how, &QPushButton::clicked, this, [this] { m_help->setVisible(!m_help->isVisible()); });
    QPushButton *save = button(QStringLiteral("保存 Kindle 设置"), "saveKindleButton");
    connect(save, &QPushButton::clicked, this, [this] { KindleSync::saveChoice(m_settings); });
    QPushButton *sync = button(QStringLiteral("本地同步"), "localSyncButton");
    connect(sync, &QPushButton::clicked, this, [this] { KindleSync::localSync(m_settings); });
    grid->addWidget(detect, 0, 0);
    grid->addWidget(how, 0, 1);
    grid->addWidget(save, 1, 0);
    grid->addWidget(sync, 1, 1);

    // The reader maker's page about reading its books on a computer.
    const QString help = Services::load().value(QStringLiteral("kindle"), QStringLiteral("help"));
    if (!help.isEmpty()) {
        QPushButton *pcReading = button(QStringLiteral("(怎样在PC端阅读Kindle电子书)"), "kindlePcHelpButton");
        pcReading->setFlat(true);
        connect(pcReading, &QPushButton::clicked, this, [this, help] {
            // With no openUrl set, the click does nothing.
            if (openUrl)
                openUrl(QUrl(help));
        });
        grid->addWidget(pcReading, 2, 0, 1, 2);
    }
    return box;
}

QFrame *KindleSettingsPage::buildHelpPanel()
{
    auto *panel = new QFrame;
    panel->setObjectName(QStringLiteral("kindleHelpPanel"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto *column = new QVBoxLayout(panel);
    column->addWidget(label(QStringLiteral("选择盘符是 Kindle 的磁盘")));
    auto *picture = new QLabel;
    picture->setPixmap(helpPicture());
    column->addWidget(picture);
    panel->hide();
    return panel;
}

void KindleSettingsPage::fillDrives()
{
    const QString current = m_settings.stringValue(SettingKey::KindleDrive);
    // Signals are held while the combo is cleared and refilled, so the passing empty text is not
    // reported. setCurrentText then restores the stored drive text even when no mounted volume
    // matches it.
    const QSignalBlocker blocker(m_drives);
    m_drives->clear();
    for (const KindleSync::Volume &volume : volumes())
        m_drives->addItem(volume.root);
    m_drives->setCurrentText(current);
}

void KindleSettingsPage::showSystem()
{
    // Only the custom system names its own folder; the others copy onto the drive.
    const bool custom = m_settings.intValue(SettingKey::KindleSys) == 2;
    m_customFolder->setVisible(custom);
    m_drives->setEnabled(!custom);
}

} // namespace kes
