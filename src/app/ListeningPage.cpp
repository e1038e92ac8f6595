/*
 * Builds the listening page: a toolbar row of ReadingToolbar buttons, a small busy indicator at
 * its end, and a LazyWebView that fills the rest. The indicator starts with a 0..0 range, which
 * QProgressBar shows as busy. isActivityRunning reads that state back from the maximum, and
 * stopActivity turns it into a full 0..1 bar. The page connects none of its buttons and only
 * exposes them through getters.
 */
#include "app/ListeningPage.h"

#include "app/LazyWebView.h"
#include "app/ReadingToolbar.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kes {

ListeningPage::ListeningPage(QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QHBoxLayout *toolbar = ReadingToolbar::row();
    m_back = ReadingToolbar::button(toolbar, QStringLiteral("返回主界面"), "listeningBackButton", 3);
    m_ereader = ReadingToolbar::button(toolbar, QStringLiteral("Kindle"), "listeningEreaderButton", 10);
    m_magazines = ReadingToolbar::button(toolbar, QStringLiteral("报刊杂志"), "listeningMagazinesButton", 10);
    m_refresh = ReadingToolbar::button(toolbar, QStringLiteral("刷新页面"), "listeningRefreshButton", 21);
    m_transcript = ReadingToolbar::button(toolbar, QStringLiteral("下载Word文档"), "transcriptButton", 14);
    m_recording = ReadingToolbar::button(toolbar, QStringLiteral("下载MP3音频文件"), "recordingButton", 4);
    // The stretch pushes the activity indicator to the toolbar's right end.
    toolbar->addStretch(1);
    // Busy from the start, until the page has loaded for the first time.
    m_activity = new QProgressBar;
    m_activity->setObjectName(QStringLiteral("listeningActivity"));
    m_activity->setRange(0, 0);
    m_activity->setTextVisible(false);
    m_activity->setFixedSize(60, 10);
    toolbar->addWidget(m_activity);
    column->addLayout(toolbar);

    m_browser = new LazyWebView;
    m_browser->setObjectName(QStringLiteral("listeningBrowser"));
    column->addWidget(m_browser, 1);
    // loadFinished stops the indicator whether ok is true or false, so a failed first load also
    // ends the busy state.
    connect(m_browser, &LazyWebView::loadFinished, this, &ListeningPage::stopActivity);
}

bool ListeningPage::isActivityRunning() const
{
    return m_activity->maximum() == 0;
}

void ListeningPage::stopActivity()
{
    // Only the first completed load stops it; nothing starts it again.
    if (!isActivityRunning())
        return;
    // After this the maximum is 1, so isActivityRunning stays false from then on and the bar shows
    // as full.
    m_activity->setRange(0, 1);
    m_activity->setValue(1);
}

} // namespace kes
