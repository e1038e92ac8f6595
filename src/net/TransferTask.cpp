/*
 * Runs a job on its own QThread and posts everything back to the task's thread as queued calls:
 * progress through Context, then reportFinished once the job returns. reportFinished joins and
 * deletes the thread before emitting finished, so isRunning is false by then.
 */
#include "net/TransferTask.h"

#include <QThread>

namespace kes {

void TransferTask::Context::progress(qint64 total, qint64 received) const
{
    // curl calls back many times a second with the same numbers: post changes only.
    if (m_task->m_lastReported.exchange(received) == received)
        return;
    QMetaObject::invokeMethod(
        m_task, [task = m_task, total, received] { Q_EMIT task->progress(total, received); }, Qt::QueuedConnection);
}

TransferTask::TransferTask(QObject *parent)
    : QObject(parent)
{
}

TransferTask::~TransferTask()
{
    if (m_thread) {
        m_cancel = true;
        m_thread->wait();
        delete m_thread;
    }
}

bool TransferTask::start(Job job)
{
    if (m_thread)
        return false;
    m_cancel = false;
    m_lastReported = -2;
    m_thread = QThread::create([this, job = std::move(job)] {
        const QString error = job(Context(this));
        QMetaObject::invokeMethod(
            this, [this, error] { reportFinished(error); }, Qt::QueuedConnection);
    });
    m_thread->start();
    return true;
}

void TransferTask::reportFinished(const QString &error)
{
    // The worker posted this call after its job returned, so the wait is short. The thread must
    // end before it is deleted.
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    Q_EMIT finished(error);
}

} // namespace kes
