/*
 * Holds the process-wide Prompter and Notifier, which start as fallbacks that only log. install()
 * replaces the object that current() returns; a caller still holding the earlier reference keeps
 * using the old one.
 */
#include "platform/Prompter.h"

#include <QDebug>

namespace kes {

namespace {

// Used before the application installs its own: logs instead of showing, and
// declines every question, so nothing destructive happens unasked.
class SilentPrompter final : public Prompter {
public:
    Answer show(const Message &m) override
    {
        qWarning().noquote() << m.caption << ':' << m.text;
        // An Ok-only box needs no decision and answers Ok; every question answers Cancel, so
        // confirm() returns false.
        return m.buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
    }
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString existingDirectory(const QString &, const QString &) override { return {}; }
    void beep(Icon) override { }
};

class SilentNotifier final : public Notifier {
public:
    void balloon(const QString &title, const QString &text, Icon, int) override
    {
        qInfo().noquote() << title << ':' << text;
    }
    void notify(const QString &name, const QString &title, const QString &body) override
    {
        qInfo().noquote() << name << title << ':' << body;
    }
};

SilentPrompter silentPrompter;
SilentNotifier silentNotifier;
Prompter *installedPrompter = &silentPrompter;
Notifier *installedNotifier = &silentNotifier;

} // namespace

Prompter &Prompter::current()
{
    return *installedPrompter;
}
void Prompter::install(Prompter *prompter)
{
    // Passing null restores the fallback, so current() never dereferences a null pointer.
    installedPrompter = prompter ? prompter : &silentPrompter;
}
Notifier &Notifier::current()
{
    return *installedNotifier;
}
void Notifier::install(Notifier *notifier)
{
    installedNotifier = notifier ? notifier : &silentNotifier;
}

} // namespace kes
