/*
 * Builds the e-reader page as one column: a header row, a sync panel that starts hidden, and a row
 * of two painted cover buttons that takes all spare height. The page then hands control to
 * MagazineSync, whose signals decide which parts are shown or enabled and what the status line and
 * progress bar display. Clicking a cover starts a sync of that magazine in the format chosen in
 * the header's combo box. The folder label follows its settings value whenever that value changes.
 */
#include "app/EreaderPage.h"

#include "app/ReadingToolbar.h"
#include "online/MagazineSync.h"
#include "settings/Settings.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kes {

namespace {

// Also used as the cover buttons' icon size, so each painted cover is shown at its drawn size.
constexpr QSize CoverSize(180, 240);

// A cover in the magazine's colours with its title.
QPixmap cover(const QString &title, const QColor &background, const QColor &ink, const QString &family)
{
    // Steps: fill the background, draw a 3 px frame in a darker ink, then draw the bold 26 px
    // title in the ink colour.
    QPixmap pixmap(CoverSize);
    pixmap.fill(background);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ink.darker(120), 3));
    // The frame is inset by half the pen width so the whole stroke lands inside the pixmap. On
    // 180×240 the line runs from 1.5 to 178.5 across.
    painter.drawRect(QRectF(pixmap.rect()).adjusted(1.5, 1.5, -1.5, -1.5));
    QFont font(family);
    font.setBold(true);
    font.setPixelSize(26);
    painter.setFont(font);
    painter.setPen(ink);
    // Margins of 10 px at the sides and 20 px at top and bottom leave a 160 px wide text box. Each
    // "\n" in the title forces a break, and word wrap splits any line still wider than that box.
    painter.drawText(pixmap.rect().adjusted(10, 20, -10, -20), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                     title);
    return pixmap;
}

} // namespace

EreaderPage::EreaderPage(Settings &settings, MagazineSync &sync, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(buildHeader(settings));
    column->addWidget(buildSyncPanel());
    // Stretch factor 1 gives the pictures every spare pixel, so the header and sync panel keep
    // their natural heights.
    column->addWidget(buildPictures(sync), 1);
    // Must come after the three build steps, because it connects to the widgets they create;
    // before them the member pointers are null.
    bindSync(sync);
}

QWidget *EreaderPage::buildHeader(Settings &settings)
{
    m_header = new QWidget;
    m_header->setObjectName(QStringLiteral("ereaderHeader"));
    QHBoxLayout *row = ReadingToolbar::row(m_header);
    m_back = ReadingToolbar::button(row, QStringLiteral("返回主界面"), "ereaderBackButton", 3);
    m_magazines = ReadingToolbar::button(row, QStringLiteral("报刊杂志"), "ereaderMagazinesButton", 10);
    m_listening = ReadingToolbar::button(row, QStringLiteral("听力快车"), "ereaderListeningButton", 4);
    row->addStretch(1);

    // The e-book folder label: the reader system's name, a click opens its settings.
    m_folderLabel = new QPushButton;
    m_folderLabel->setObjectName(QStringLiteral("ebookFolderLabel"));
    m_folderLabel->setFlat(true);
    m_folderLabel->setCursor(Qt::PointingHandCursor);
    m_folderLabel->setFocusPolicy(Qt::NoFocus);
    m_folderLabel->setToolTip(QStringLiteral("当前电子书保存目录"));
    const auto showLabel
        = [this, &settings] { m_folderLabel->setText(settings.stringValue(SettingKey::EbookFolderLabel)); };
    // Runs once now for the initial text, and again on every change of the key.
    showLabel();
    settings.onChange(SettingKey::EbookFolderLabel, m_folderLabel, showLabel);
    row->addWidget(m_folderLabel);

    row->addWidget(new QLabel(QStringLiteral("选择所下载电子书格式")));
    m_format = new QComboBox;
    m_format->setObjectName(QStringLiteral("ebookFormat"));
    m_format->setFocusPolicy(Qt::NoFocus);
    // The choices come from MagazineSync; showFirst() makes sure one of them is selected.
    m_format->addItems(MagazineSync::formats());
    row->addWidget(m_format);
    return m_header;
}

QWidget *EreaderPage::buildSyncPanel()
{
    m_syncPanel = new QWidget;
    m_syncPanel->setObjectName(QStringLiteral("syncPanel"));
    auto *panel = new QVBoxLayout(m_syncPanel);
    panel->setContentsMargins(12, 0, 12, 0);
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("syncStatus"));
    // Plain text, so a status string from the sync is never taken as rich text.
    m_status->setTextFormat(Qt::PlainText);
    panel->addWidget(m_status);
    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("syncProgress"));
    // 0–100 is only the starting range; progressMaximumChanged replaces the maximum while a sync
    // runs.
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    panel->addWidget(m_progress);
    m_syncPanel->hide();
    return m_syncPanel;
}

QWidget *EreaderPage::buildPictures(MagazineSync &sync)
{
    m_pictures = new QWidget;
    auto *row = new QHBoxLayout(m_pictures);
    row->addStretch(1);
    // Must be called only inside this function, because it holds the local layout `row` by
    // reference.
    const auto picture = [&](const QString &magazine, const QString &hint, const QPixmap &pixmap) {
        auto *button = new QToolButton;
        button->setObjectName(magazine + QStringLiteral("Picture"));
        button->setToolTip(hint);
        button->setIcon(QIcon(pixmap));
        button->setIconSize(CoverSize);
        button->setAutoRaise(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::clicked, this,
                [this, &sync, magazine] { sync.start(magazine, m_format->currentText()); });
        row->addWidget(button);
        return button;
    };
    m_economist = picture(
        QStringLiteral("Economist"), QStringLiteral("点击下载最新一期经济学人杂志"),
        cover(QStringLiteral("The\nEconomist"), QColor(0xE3, 0x12, 0x0B), Qt::white, QStringLiteral("Serif")));
    // A 40 px gap between the covers, with equal stretches on both outer sides, keeps the pair
    // centred.
    row->addSpacing(40);
    m_newYorker = picture(
        QStringLiteral("NewYorker"), QStringLiteral("点击下载最新一期纽约客杂志"),
        cover(QStringLiteral("THE\nNEW YORKER"), QColor(0xF4, 0xEE, 0xDC), Qt::black, QStringLiteral("Serif")));
    row->addStretch(1);
    return m_pictures;
}

void EreaderPage::bindSync(MagazineSync &sync)
{
    // Each sync signal drives exactly one widget property, so the page keeps no sync state of its
    // own.
    connect(&sync, &MagazineSync::syncPanelShown, m_syncPanel, &QWidget::setVisible);
    connect(&sync, &MagazineSync::headerEnabled, m_header, &QWidget::setEnabled);
    connect(&sync, &MagazineSync::picturesShown, m_pictures, &QWidget::setVisible);
    connect(&sync, &MagazineSync::statusChanged, m_status, &QLabel::setText);
    connect(&sync, &MagazineSync::progressMaximumChanged, m_progress, &QProgressBar::setMaximum);
    connect(&sync, &MagazineSync::progressChanged, m_progress, &QProgressBar::setValue);
}

QToolButton *EreaderPage::picture(const QString &magazine) const
{
    // Any name other than "Economist" returns the second picture, including names that match
    // neither.
    return magazine == QLatin1String("Economist") ? m_economist : m_newYorker;
}

void EreaderPage::showFirst()
{
    // addItems already selects index 0 when it fills an empty combo box, so this acts only if the
    // selection was cleared to -1. With no formats at all, the index stays at -1.
    if (m_format->currentIndex() < 0)
        m_format->setCurrentIndex(0);
}

} // namespace kes
