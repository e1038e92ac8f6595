/*
 * Holds the recommendation form's state and rules as plain values. Methods map to labels by their
 * index in methodNames(), and choosing a method resets the contact before the subject is built
 * from the current fields.
 */
#include "online/RecommendationForm.h"

#include "online/MailSubject.h"

namespace kes {

QStringList RecommendationForm::methodNames()
{
    return {QStringLiteral("QQ"), QStringLiteral("Skype"), QStringLiteral("电子邮件"), QStringLiteral("匿名推荐")};
}

QString RecommendationForm::contactLabel(Method method)
{
    return methodNames().value(int(method)) + QLatin1Char(':');
}

RecommendationForm::ContactField RecommendationForm::contactFieldFor(Method method)
{
    // The anonymous method fills the field with AnonymousContact and disables it; every other
    // method empties the field and enables it.
    if (method == Method::Anonymous)
        return {contactLabel(method), AnonymousContact, false};
    return {contactLabel(method), QString(), true};
}

bool RecommendationForm::acceptsContact(Method method, const QString &text)
{
    if (method != Method::QQ)
        return true;
    // Any non-digit rejects QQ text. Empty text passes here, and the empty-contact check is left
    // to missingContactText().
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

void RecommendationForm::chooseMethod(Method chosen)
{
    method = chosen;
    contact = contactFieldFor(chosen).text;
}

void RecommendationForm::setCloudFavouritesOnly(bool on)
{
    cloudFavouritesOnly = on;
    if (on)
        chooseMethod(Method::Anonymous);
}

QString RecommendationForm::missingContactText() const
{
    // Only an empty contact counts as missing, because whitespace is not trimmed.
    if (!contact.isEmpty())
        return QString();
    return contactLabel(method) + QStringLiteral("的内容不能为空！或者请使用匿名推荐功能！");
}

QStringList RecommendationForm::subject(const QString &userName, const QString &userMailbox) const
{
    if (cloudFavouritesOnly)
        return MailSubject::cloudRecommendation(userName, userMailbox, nickname);
    return MailSubject::stationRecommendation(stationName, genre, contactLabel(method), contact, nickname);
}

} // namespace kes
