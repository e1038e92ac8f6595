#pragma once

#include "online/NewspaperLinks.h"

#include <QWidget>

class QMenu;
class QToolButton;

namespace kes {

class LazyWebView;

// The main window's magazines page (page "2"): the product site's magazines
// and newspapers in its browser, a toolbar with today's newspapers and the
// back issues, and a second, unseen browser that other pages load a neutral
// page into to stop what it plays.
class MagazinesPage : public QWidget {
    Q_OBJECT
public:
    explicit MagazinesPage(QWidget *parent = nullptr);

    LazyWebView *browser() const { return m_browser; }
    LazyWebView *stopBrowser() const { return m_stopBrowser; }
    QToolButton *backButton() const { return m_back; }
    QToolButton *ereaderButton() const { return m_ereader; }
    QToolButton *listeningButton() const { return m_listening; }
    QToolButton *refreshButton() const { return m_refresh; }
    QToolButton *newspapersButton() const { return m_newspapers; }
    QMenu *newspapersMenu() const { return m_newspapersMenu; }
    QToolButton *backIssuesButton() const { return m_backIssues; }

Q_SIGNALS:
    // "查看今日报纸" itself or one of its drop-down entries.
    void newspaperChosen(NewspaperLinks::Paper paper);

private:
    LazyWebView *m_browser = nullptr;
    LazyWebView *m_stopBrowser = nullptr;
    QToolButton *m_back = nullptr;
    QToolButton *m_ereader = nullptr;
    QToolButton *m_listening = nullptr;
    QToolButton *m_refresh = nullptr;
    QToolButton *m_newspapers = nullptr;
    QMenu *m_newspapersMenu = nullptr;
    QToolButton *m_backIssues = nullptr;
};

} // namespace kes
