/*
 * Sends one mail to the support account per call. The account and the joined subject are fixed on
 * the calling thread, then a TransferTask child sends them on a worker. Its finished handler runs
 * back on this object's thread: it counts the mail down, reports a failure, runs the continuation
 * and emits finished.
 */
#include "online/MailSender.h"

#include "net/MailSubmission.h"
#include "net/Services.h"
#include "net/TransferTask.h"
#include "online/MailSubject.h"
#include "platform/Prompter.h"

namespace kes {

MailSender::MailSender(QObject *parent)
    : QObject(parent)
{
}

MailSender::~MailSender() = default; // the tasks are children: each cancels and waits

void MailSender::send(const QStringList &pieces, std::function<void()> then)
{
    // The account is read at each send, so a change to services.ini applies to the next mail.
    const MailSubmission::Account account = MailSubmission::supportAccount(Services::load());
    const QString subject = MailSubject::join(pieces);
    auto *task = new TransferTask(this);
    // Counted before the task starts and counted down only in the handler, so pending() includes
    // mails whose handler has not run yet.
    ++m_pending;
    connect(task, &TransferTask::finished, this, [this, task, then = std::move(then)](const QString &error) {
        // deleteLater, because the handler runs inside the task's own signal.
        task->deleteLater();
        --m_pending;
        if (!error.isEmpty()) {
            qWarning("Kestrune: the mail to the support mailbox was not sent: %s", qPrintable(error));
            Prompter::current().error(FailureText);
        }
        if (then)
            then();
        Q_EMIT finished(error);
    });
    task->start([account, subject](const TransferTask::Context &context) {
        return MailSubmission::send(account, subject, context.cancelFlag());
    });
}

} // namespace kes
