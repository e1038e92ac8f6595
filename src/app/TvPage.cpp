/*
 * Lays out the TV page as a column, with a toolbar row on top and the player view taking the rest
 * of the height. The toolbar buttons and the recommended drop-down call TvController directly. The
 * stay-on-top button re-emits its toggle as onTopToggled for the window to act on.
 * setRecommended() refills the drop-down without emitting its change signals.
 */
#include "app/TvPage.h"

#include "app/TvPlayerView.h"
#include "tv/TvController.h"
#include "tv/TvList.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace kes {

TvPage::TvPage(TvController &tv, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(4, 2, 4, 2);
    toolbar->setSpacing(2);
    // Buttons are made without a parent and become the page's children once the layout holding
    // them is installed.
    m_previous = button(QStringLiteral("前一条"));
    m_random = button(QStringLiteral("随机播放"));
    m_next = button(QStringLiteral("后一条"));
    m_clearList = button(QStringLiteral("删除播放列表"));
    m_leave = button(QStringLiteral("退出电视台模式"));
    m_onTop = button(QStringLiteral("置顶"));
    m_onTop->setCheckable(true);
    m_onTop->setToolTip(QStringLiteral("窗口置顶"));
    for (QToolButton *item : {m_previous, m_random, m_next, m_clearList, m_leave, m_onTop})
        toolbar->addWidget(item);
    toolbar->addStretch(1);
    // Takes no focus, like the buttons, so keys go to the player view rather than to the toolbar.
    m_recommended = new QComboBox;
    m_recommended->setObjectName(QStringLiteral("电视台推荐列表"));
    m_recommended->setToolTip(QStringLiteral("下拉选择推荐电视台内容"));
    m_recommended->setMinimumWidth(170);
    m_recommended->setFocusPolicy(Qt::NoFocus);
    m_recommended->addItems(TvList::initialItems());
    toolbar->addWidget(m_recommended);
    column->addLayout(toolbar);
    // The main window holds the reading room's web views: no native video.
    m_view = new TvPlayerView(tv.pagePlayer(), TvVideoWidget::Drawing::Composed);
    // Stretch 1 gives the player all the height the toolbar does not take.
    column->addWidget(m_view, 1);

    connect(m_previous, &QToolButton::clicked, &tv, &TvController::previous);
    connect(m_random, &QToolButton::clicked, &tv, &TvController::random);
    connect(m_next, &QToolButton::clicked, &tv, &TvController::next);
    connect(m_clearList, &QToolButton::clicked, &tv, &TvController::clearList);
    connect(m_leave, &QToolButton::clicked, &tv, &TvController::leaveTvMode);
    connect(m_onTop, &QToolButton::toggled, this, &TvPage::onTopToggled);
    // textActivated fires only when the user picks an item, and passes the item's text as the name
    // to play.
    connect(m_recommended, &QComboBox::textActivated, &tv, &TvController::playByName);
}

QToolButton *TvPage::button(const QString &text)
{
    auto *item = new QToolButton;
    item->setText(text);
    item->setAutoRaise(true);
    item->setFocusPolicy(Qt::NoFocus);
    return item;
}

void TvPage::setRecommended(const QStringList &items)
{
    // Blocked while clearing and refilling, so no change signal reaches connected objects during
    // the swap.
    const QSignalBlocker blocker(m_recommended);
    m_recommended->clear();
    m_recommended->addItems(items);
}

} // namespace kes
