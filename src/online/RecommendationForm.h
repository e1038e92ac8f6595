#pragma once

#include <QString>
#include <QStringList>

namespace kes {

// What the recommendation dialog ("Kestrune - 我要推荐") holds and its rules:
// the contact methods and how each relabels the contact field, QQ numbers
// digits only, the dialog's two heights, the empty-contact message and the
// subject of the mail. Widget-free; the dialog binds to it.
class RecommendationForm {
public:
    enum class Method {
        QQ,
        Skype,
        Mail,
        Anonymous
    };

    // The contact field as a method leaves it.
    struct ContactField {
        QString label;
        QString text;
        bool enabled;
    };

    static inline const QString DefaultNickname = QStringLiteral("热心网友");
    static inline const QString AnonymousContact = QStringLiteral("匿名网友");
    static constexpr int FullHeight = 269;
    static constexpr int CloudOnlyHeight = 48;

    // "QQ", "Skype", "电子邮件", "匿名推荐", in the order of Method.
    static QStringList methodNames();
    static QString contactLabel(Method method);
    static ContactField contactFieldFor(Method method);
    // Whether the contact field may hold this text: digits only for QQ.
    static bool acceptsContact(Method method, const QString &text);

    QString stationName;
    QString genre;
    Method method = Method::QQ;
    QString contact;
    QString nickname = DefaultNickname;
    bool cloudFavouritesOnly = false;

    // Choosing a method empties the contact (or fills in the anonymous one).
    void chooseMethod(Method chosen);
    // "仅分享我的云端收藏夹": ticked, it chooses the anonymous method.
    void setCloudFavouritesOnly(bool on);
    int clientHeight() const { return cloudFavouritesOnly ? CloudOnlyHeight : FullHeight; }

    // The warning for an empty contact; empty when the contact is given.
    QString missingContactText() const;
    // The mail's subject pieces; the user profile's name and mailbox name
    // the shared cloud favourites.
    QStringList subject(const QString &userName, const QString &userMailbox) const;
};

} // namespace kes
