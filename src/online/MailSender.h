#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

namespace kes {

// Sendmail: one mail to the support mailbox (services.ini) whose subject is
// the pieces joined (MailSubject). The transfer runs on a worker thread while
// the windows keep painting; when it has failed, "推送失败，请稍后再试。" is
// shown. Afterwards, sent or not, the caller's continuation runs (its own
// success text follows even a failure). Several mails may be under way at
// once; destroying the sender cancels them and waits. UI thread only.
class MailSender : public QObject {
    Q_OBJECT
public:
    static inline const QString FailureText = QStringLiteral("推送失败，请稍后再试。");

    explicit MailSender(QObject *parent = nullptr);
    ~MailSender() override;

    void send(const QStringList &pieces, std::function<void()> then = {});
    int pending() const { return m_pending; }

Q_SIGNALS:
    // After the failure message and the continuation; the error is empty
    // when the mail was sent.
    void finished(const QString &error);

private:
    int m_pending = 0;
};

} // namespace kes
