#pragma once

#include "online/DatabaseNews.h"

#include <QObject>

namespace kes {

// The database news as last fetched: empty at each program start, replaced by
// every news file that could be read. Read by the status panel, the catalogue
// update (server version, news text), the location look-up and the
// recommender's contact. User-interface thread only.
class HeldNews : public QObject {
    Q_OBJECT
public:
    explicit HeldNews(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

    void hold(const DatabaseNews &news)
    {
        m_news = news;
        m_held = true;
        Q_EMIT changed();
    }
    // Whether any news file has been read in this run.
    bool isHeld() const { return m_held; }

    QString people() const { return m_news.people(); }
    QString location() const { return m_news.location(); }
    QString serverVersion() const { return m_news.serverVersion(); }
    QString contact() const { return m_news.contact(); }
    QString web() const { return m_news.web(); }
    QString name() const { return m_news.name(); }
    QString title() const { return m_news.title(); }
    QString contactKind() const { return m_news.contactKind(); }
    QString genre() const { return m_news.genre(); }
    QString memo() const { return m_news.memo(); }

Q_SIGNALS:
    void changed();

private:
    DatabaseNews m_news;
    bool m_held = false;
};

} // namespace kes
