#pragma once

#include <QString>
#include <QStringList>

namespace kes {

// The subjects of the program's mails to the support mailbox. A subject is
// made of up to five pieces that carry their own separators (", ") and labels;
// an empty piece adds nothing. Text typed by the user goes into the pieces as
// it is: join() takes CR and LF out of every piece, so no piece can start a
// new header line.
class MailSubject {
public:
    // "我要推荐..." for a station.
    static QStringList stationRecommendation(const QString &stationName, const QString &genre,
                                             const QString &contactLabel, const QString &contact,
                                             const QString &nickname);
    // "我要推荐..." with "仅分享我的云端收藏夹": the user profile's name and mailbox.
    static QStringList cloudRecommendation(const QString &userName, const QString &mailbox, const QString &nickname);
    // "啊偶！电台放不了！".
    static QStringList deadStation(const QString &stationName);
    // The custom station editor's submission by mail.
    static QStringList stationSubmission(const QString &userName, const QString &stationName, const QString &country,
                                         const QString &address, const QString &language);

    static QString join(const QStringList &pieces);
};

} // namespace kes
