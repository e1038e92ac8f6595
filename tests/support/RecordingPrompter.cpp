/*
 * Answers the program's questions and dialogs for tests from queues a test fills beforehand. It
 * records each message it shows, so tests can check the texts afterwards.
 */
#include "RecordingPrompter.h"

kes::Prompter::Answer RecordingPrompter::show(const Message &message)
{
    messages.append(message);
    if (!answers.isEmpty())
        return answers.dequeue();
    // With no queued answer, a Yes/No or Yes/No/Cancel question gets Yes and every other message
    // gets Ok, so a test queues answers only where it wants something else.
    return message.buttons == Buttons::YesNo || message.buttons == Buttons::YesNoCancel ? Answer::Yes : Answer::Ok;
}

QString RecordingPrompter::openFileName(const QString &, const QString &, const QString &)
{
    // An empty queue gives a null string. The three dialogs share one queue, so paths are used in
    // call order whichever dialog asks.
    return paths.isEmpty() ? QString() : paths.dequeue();
}

QString RecordingPrompter::saveFileName(const QString &, const QString &, const QString &)
{
    return paths.isEmpty() ? QString() : paths.dequeue();
}

QString RecordingPrompter::existingDirectory(const QString &, const QString &)
{
    return paths.isEmpty() ? QString() : paths.dequeue();
}

QStringList RecordingPrompter::texts() const
{
    QStringList result;
    for (const Message &m : messages)
        result.append(m.text);
    return result;
}
