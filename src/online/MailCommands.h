#pragma once

#include "online/MailSender.h"

#include <QObject>

namespace kes {

class RecommendationForm;
class StationTable;
struct StationDraft;

// The commands that tell the makers about stations and reach other users:
// recommend a station or one's cloud favourites, report a dead station,
// submit a user-defined station, contact the recommender the database news
// named, open the feedback and forum pages. Every menu, button and label that
// offers one calls it here; all mail goes through the one sender.
// UI thread only.
class MailCommands : public QObject {
    Q_OBJECT
public:
    static inline const QString RecommendedText = QStringLiteral("推荐成功,大家很快就会看到你推荐的电台喽！");
    static inline const QString ReportedText = QStringLiteral("反馈成功,作者会尽快修复此电台喽！");
    static inline const QString OfflineText = QStringLiteral("发送错误，请检查系统是否已联网！");

    explicit MailCommands(StationTable &stations, QObject *parent = nullptr);

    MailSender &sender() { return m_sender; }

    // "我要推荐": false while the dialog must stay open (empty contact,
    // offline); otherwise the mail is under way and the announcement follows
    // it, sent or not.
    bool recommend(const RecommendationForm &form, const QString &userName, const QString &userMailbox);
    // "啊偶！电台放不了！" for the current row; the thanks follow the mail.
    void reportDeadStation();
    // The custom station editor's "添加 | 修改电台的同时提交给软件作者".
    void submitStation(const QString &userName, const StationDraft &draft);
    // A click on the recommender's name: by the contact kind the database
    // news gave ("QQ", "Skype", "电子邮件", "匿名推荐"; others do nothing).
    void contactRecommender(const QString &kind, const QString &contact);
    // The tray's "意见反馈" and "进入论坛": pages of the product web site.
    void openFeedbackPage();
    void openForum();

private:
    void openSitePage(const QString &path);

    StationTable &m_stations;
    MailSender m_sender;
};

} // namespace kes
