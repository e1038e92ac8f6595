/*
 * Builds the magazines page: a toolbar of ReadingToolbar buttons, a newspapers menu filled from
 * NewspaperLinks::menu(), a 2×2 LazyWebView at the toolbar's end, and a main LazyWebView. Choosing
 * a menu entry emits newspaperChosen with that entry's paper, and clicking the button's main part
 * emits it with Paper::NewYorkTimes. The page loads no page into either browser itself; both are
 * left to its owner.
 */
#include "app/MagazinesPage.h"

#include "app/LazyWebView.h"
#include "app/ReadingToolbar.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace kes {

MagazinesPage::MagazinesPage(QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QHBoxLayout *toolbar = ReadingToolbar::row();
    m_back = ReadingToolbar::button(toolbar, QStringLiteral("返回主界面"), "magazinesBackButton", 3);
    m_ereader = ReadingToolbar::button(toolbar, QStringLiteral("Kindle"), "magazinesEreaderButton", 10);
    m_listening = ReadingToolbar::button(toolbar, QStringLiteral("听力快车"), "magazinesListeningButton", 4);
    m_refresh = ReadingToolbar::button(toolbar, QStringLiteral("刷新网页"), "magazinesRefreshButton", 21);
    m_newspapers = ReadingToolbar::button(toolbar, QStringLiteral("查看今日报纸"), "newspapersButton", 1);
    m_backIssues = ReadingToolbar::button(toolbar, QStringLiteral("查看以往杂志"), "backIssuesButton", 5);
    toolbar->addStretch(1);

    // The menu is parented to its button, so it is deleted along with the button.
    m_newspapersMenu = new QMenu(m_newspapers);
    for (const NewspaperLinks::Item &item : NewspaperLinks::menu()) {
        // The paper is copied out of the loop item, so each action's lambda keeps its own value.
        const NewspaperLinks::Paper paper = item.paper;
        m_newspapersMenu->addAction(item.caption, this, [this, paper] { Q_EMIT newspaperChosen(paper); });
    }
    m_newspapers->setMenu(m_newspapersMenu);
    // In this mode the arrow opens the menu and the main part emits clicked, which the next
    // connection handles.
    m_newspapers->setPopupMode(QToolButton::MenuButtonPopup);
    connect(m_newspapers, &QToolButton::clicked, this,
            [this] { Q_EMIT newspaperChosen(NewspaperLinks::Paper::NewYorkTimes); });

    // Out of sight at the toolbar's end, like a browser of another page.
    m_stopBrowser = new LazyWebView;
    m_stopBrowser->setObjectName(QStringLiteral("stopBrowser"));
    // At 2×2 pixels the browser stays in the visible layout but takes almost no space at the
    // toolbar's end.
    m_stopBrowser->setFixedSize(2, 2);
    toolbar->addWidget(m_stopBrowser);
    column->addLayout(toolbar);

    m_browser = new LazyWebView;
    m_browser->setObjectName(QStringLiteral("magazinesBrowser"));
    // The stretch factor of 1 gives the main browser all the height the toolbar does not use.
    column->addWidget(m_browser, 1);
}

} // namespace kes
