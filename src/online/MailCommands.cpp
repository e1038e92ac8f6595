/*
 * Carries out the user's mail and contact commands. Recommendations, dead-station reports and
 * station submissions each build their subject pieces with MailSubject and hand them to the one
 * MailSender, whose continuation shows the thanks once the mail has ended. Contacting a
 * recommender turns the contact into a Skype or mailto link, or copies a QQ number. The feedback
 * and forum pages are resolved against the site address that Services reads from services.ini.
 * Every message goes through Prompter or Notifier.
 */
#include "online/MailCommands.h"

#include "catalogue/StationTable.h"
#include "collections/StationDraft.h"
#include "net/MailSubmission.h"
#include "net/Services.h"
#include "online/MailSubject.h"
#include "online/RecommendationForm.h"
#include "platform/NetworkState.h"
#include "platform/Prompter.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QUrl>

namespace kes {

MailCommands::MailCommands(StationTable &stations, QObject *parent)
    : QObject(parent)
    , m_stations(stations)
{
}

bool MailCommands::recommend(const RecommendationForm &form, const QString &userName, const QString &userMailbox)
{
    Prompter &prompter = Prompter::current();
    // The contact is checked before the network, so an empty contact is reported even when
    // offline; both early returns give false so the dialog stays open.
    const QString missing = form.missingContactText();
    if (!missing.isEmpty()) {
        prompter.beep(Prompter::Icon::Error);
        prompter.show({missing, QStringLiteral("Kestrune"), Prompter::Icon::Warning, Prompter::Buttons::Ok, false});
        return false;
    }
    if (!NetworkState::isOnline()) {
        prompter.inform(OfflineText, QStringLiteral("Kestrune"), true);
        return false;
    }
    // The continuation runs after the mail has ended whether or not it was sent, so the thanks
    // also follow a failure, which the sender has already reported.
    m_sender.send(form.subject(userName, userMailbox),
                  [] { Notifier::current().notify(QStringLiteral("Kestrune"), RecommendedText, QString()); });
    return true;
}

void MailCommands::reportDeadStation()
{
    // With no rows there is no current station to name, so nothing is sent and nothing is shown.
    if (m_stations.isEmpty())
        return;
    // There is no network check here, unlike recommend and submitStation; when offline the
    // sender's own failure message is what the user sees.
    m_sender.send(MailSubject::deadStation(m_stations.text(Field::Name)),
                  [] { Prompter::current().inform(ReportedText, QStringLiteral("Kestrune"), true); });
}

void MailCommands::submitStation(const QString &userName, const StationDraft &draft)
{
    if (!NetworkState::isOnline()) {
        Prompter::current().inform(OfflineText, QStringLiteral("Kestrune"), true);
        return;
    }
    // No continuation is given, so the user hears only of a failure.
    m_sender.send(MailSubject::stationSubmission(userName, draft.name, draft.country, draft.address, draft.language));
}

void MailCommands::contactRecommender(const QString &kind, const QString &contact)
{
    // An anonymous recommender gets a warning only; the contact argument is not used.
    if (kind == QStringLiteral("匿名推荐")) {
        Prompter::current().show({QStringLiteral("匿名推荐不提供任何联系方式！"), QStringLiteral("Kestrune"),
                                  Prompter::Icon::Warning, Prompter::Buttons::Ok, true});
    } else if (kind == QStringLiteral("Skype")) {
        // The contact comes from the server: only a plain name may become
        // the link, nothing that adds parameters to it.
        static const QRegularExpression skypeName(QStringLiteral("^[A-Za-z0-9._,:-]+$"));
        // The pattern is anchored at both ends and excludes '?', '&' and '=', so "?call" is the
        // only query the link carries: "alice.b" opens, "a?x=1" does nothing.
        if (skypeName.match(contact).hasMatch())
            QDesktopServices::openUrl(QUrl(QStringLiteral("skype:") + contact + QStringLiteral("?call")));
    } else if (kind == QStringLiteral("电子邮件")) {
        // Only an address that MailSubmission accepts becomes a mailto link; anything else is
        // ignored without a message.
        if (MailSubmission::isUsableMailbox(contact))
            QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + contact));
    } else if (kind == QStringLiteral("QQ")) {
        // QQ has no link form here: the number goes to the clipboard and the user is told so.
        QGuiApplication::clipboard()->setText(contact);
        Prompter::current().inform(QStringLiteral("已将QQ号码复制到剪切板中。"));
    }
}

void MailCommands::openFeedbackPage()
{
    openSitePage(QStringLiteral("/bbs/?forum-3.htm"));
}

void MailCommands::openForum()
{
    openSitePage(QStringLiteral("/bbs/index.php"));
}

void MailCommands::openSitePage(const QString &path)
{
    // Services is read again on each call, and siteUrl is checked for validity; with no site
    // configured only a warning is logged and nothing opens.
    const QUrl url = Services::load().siteUrl(path);
    if (!url.isValid()) {
        qWarning("Kestrune: no product web site in services.ini for %s", qPrintable(path));
        return;
    }
    QDesktopServices::openUrl(url);
}

} // namespace kes
