/*
 * Delays creating the QWebEngineView until load first needs it. createView adds the view to the
 * margin-free layout from the constructor and forwards its progress and finished signals. reload
 * acts only on a view that already exists, and replace only records the address while there is
 * none.
 */
#include "app/LazyWebView.h"

#include <QVBoxLayout>
#include <QWebEngineView>

namespace kes {

LazyWebView::LazyWebView(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void LazyWebView::createView()
{
    m_view = new QWebEngineView(this);
    layout()->addWidget(m_view);
    connect(m_view, &QWebEngineView::loadProgress, this, &LazyWebView::loadProgress);
    connect(m_view, &QWebEngineView::loadFinished, this, &LazyWebView::loadFinished);
}

void LazyWebView::load(const QUrl &url)
{
    // An invalid or empty address only logs a warning and leaves m_requested unchanged.
    if (!url.isValid() || url.isEmpty()) {
        qWarning("Kestrune: no address for this page (is the web site configured?)");
        return;
    }
    m_requested = url;
    if (!m_view)
        createView();
    m_view->load(url);
}

void LazyWebView::replace(const QUrl &url)
{
    if (m_view)
        load(url);
    else if (url.isValid())
        m_requested = url;
}

void LazyWebView::reload()
{
    // Before the first load there is no view, and reload does nothing.
    if (m_view)
        m_view->reload();
}

} // namespace kes
