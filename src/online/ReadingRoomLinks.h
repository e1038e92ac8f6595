#pragma once

#include <QString>
#include <QUrl>

namespace kes {

class Services;

// The reading room's pages and files on the product web site, and the
// back-issues message (the archive's group number is [reading] group of
// services.ini, the support mailbox [mail] support).
class ReadingRoomLinks {
public:
    explicit ReadingRoomLinks(const Services &services);

    QUrl listeningPage() const;    // "/voan.html"
    QUrl transcript() const;       // "/voan/mp3/voa.docx"
    QUrl recording() const;        // "/voan/mp3/voa.mp3"
    QUrl magazinesIndex() const;   // "//book/index.html", as the toolbars open it
    QUrl magazinesNodePage() const; // "book/index.html" below the root, as the tree opens it
    QUrl neutralPage() const;      // "/1.html": loaded to stop what a browser shows

    // "查看以往杂志": where back issues are and whom to write to.
    QString backIssuesMessage() const;

private:
    QUrl site(const QString &path) const;

    QString m_root;
    QString m_group;
    QString m_support;
};

} // namespace kes
