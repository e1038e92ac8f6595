#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>

class QThread;

namespace kes {

// Runs a blocking transfer job (Download, ZipExtractor, or several in a row)
// on a worker thread and reports to the thread that owns the task, normally
// the UI thread: progress while it works, then finished() once with the
// error text (empty on success). Destroying the task cancels the job and
// waits for the worker.
class TransferTask : public QObject {
    Q_OBJECT
public:
    // What a job sees: the cancel flag to hand to the blocking calls and a
    // progress reporter (callable from the worker).
    class Context {
    public:
        const std::atomic_bool *cancelFlag() const { return &m_task->m_cancel; }
        bool cancelled() const { return m_task->m_cancel.load(); }
        void progress(qint64 total, qint64 received) const;

    private:
        friend class TransferTask;
        explicit Context(TransferTask *task)
            : m_task(task)
        {
        }
        TransferTask *m_task;
    };
    using Job = std::function<QString(const Context &)>; // returns the error, empty on success

    explicit TransferTask(QObject *parent = nullptr);
    ~TransferTask() override;

    // Starts the job; false when one is still running.
    bool start(Job job);
    void cancel() { m_cancel = true; }
    bool isRunning() const { return m_thread != nullptr; }

Q_SIGNALS:
    // Announced length (-1 unknown) and bytes so far; delivered in the task's thread.
    void progress(qint64 total, qint64 received);
    void finished(const QString &error);

private:
    void reportFinished(const QString &error);

    QThread *m_thread = nullptr;
    std::atomic_bool m_cancel = false;
    std::atomic<qint64> m_lastReported = -2; // received bytes last posted, to thin out the reports
};

} // namespace kes
