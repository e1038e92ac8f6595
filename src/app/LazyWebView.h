#pragma once

#include <QUrl>
#include <QWidget>

class QWebEngineView;

namespace kes {

// An embedded browser that starts its web engine only when it is first asked
// to load a page: the reading room's browsers cost nothing until the user
// opens them, and they keep their page while hidden.
class LazyWebView : public QWidget {
    Q_OBJECT
public:
    explicit LazyWebView(QWidget *parent = nullptr);

    // Loads `url`; an invalid address (no site configured) loads nothing.
    void load(const QUrl &url);
    // Loads `url` in place of what the browser shows (a neutral page that
    // stops playing media); a browser that has shown nothing stays unstarted.
    void replace(const QUrl &url);
    void reload();
    // The address last asked for (empty before the first load).
    QUrl requestedUrl() const { return m_requested; }
    // The browser; null until the first load.
    QWebEngineView *view() const { return m_view; }

Q_SIGNALS:
    void loadProgress(int percent);
    void loadFinished(bool ok);

private:
    void createView();

    QWebEngineView *m_view = nullptr;
    QUrl m_requested;
};

} // namespace kes
