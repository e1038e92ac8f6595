#pragma once

#include "platform/Prompter.h"

#include <QList>
#include <QQueue>
#include <QStringList>

// A Prompter for tests: records every message and dialog and answers from a
// queue (OK / the given file names when the queue is empty of answers).
class RecordingPrompter final : public kes::Prompter {
public:
    RecordingPrompter() { install(this); }
    ~RecordingPrompter() override { install(nullptr); }

    QList<Message> messages;
    QList<Icon> beeps;
    QQueue<Answer> answers; // next answers to questions
    QQueue<QString> paths;  // next answers to file and folder dialogs

    Answer show(const Message &message) override;
    QString openFileName(const QString &caption, const QString &dir, const QString &filter) override;
    QString saveFileName(const QString &caption, const QString &dir, const QString &filter) override;
    QString existingDirectory(const QString &caption, const QString &dir) override;
    void beep(Icon kind) override { beeps.append(kind); }

    QStringList texts() const;
};

class RecordingNotifier final : public kes::Notifier {
public:
    struct Note {
        QString title;
        QString text;
    };
    RecordingNotifier() { install(this); }
    ~RecordingNotifier() override { install(nullptr); }

    QList<Note> notes;
    void balloon(const QString &title, const QString &text, Icon, int) override { notes.append({title, text}); }
    void notify(const QString &, const QString &title, const QString &body) override { notes.append({title, body}); }
};
