#pragma once

#include <QString>

namespace kes {

// Every message box, question, file or folder dialog and beep of the program
// goes through the Prompter, with its exact text, caption and icon. The program
// shows real dialogs; tests install a Prompter that records and answers.
class Prompter {
public:
    enum class Icon {
        None,
        Information,
        Warning,
        Error,
        Question
    };
    enum class Buttons {
        Ok,
        OkCancel,
        YesNo,
        YesNoCancel
    };
    enum class Answer {
        Ok,
        Cancel,
        Yes,
        No
    };

    struct Message {
        QString text;
        QString caption = QStringLiteral("Kestrune");
        Icon icon = Icon::Information;
        Buttons buttons = Buttons::Ok;
        bool topmost = false;
    };

    virtual ~Prompter() = default;

    virtual Answer show(const Message &message) = 0;
    virtual QString openFileName(const QString &caption, const QString &dir, const QString &filter) = 0;
    virtual QString saveFileName(const QString &caption, const QString &dir, const QString &filter) = 0;
    virtual QString existingDirectory(const QString &caption, const QString &dir) = 0;
    virtual void beep(Icon kind) = 0;

    // Shorthands for the common boxes.
    Answer inform(const QString &text, const QString &caption = QStringLiteral("Kestrune"), bool topmost = false)
    {
        return show({text, caption, Icon::Information, Buttons::Ok, topmost});
    }
    Answer error(const QString &text, const QString &caption = QStringLiteral("Kestrune"), bool topmost = false)
    {
        return show({text, caption, Icon::Error, Buttons::Ok, topmost});
    }
    bool confirm(const QString &text, Icon icon = Icon::Question, const QString &caption = QStringLiteral("Kestrune"))
    {
        return show({text, caption, icon, Buttons::OkCancel, false}) == Answer::Ok;
    }

    // The Prompter the program uses (set once at start; tests set their own).
    static Prompter &current();
    static void install(Prompter *prompter);
};

// Tray balloons and desktop notifications.
class Notifier {
public:
    enum class Icon {
        None,
        Information,
        Warning,
        Error
    };
    virtual ~Notifier() = default;
    virtual void balloon(const QString &title, const QString &text, Icon icon = Icon::Information, int msecs = 3000)
        = 0;
    // A desktop notification (application name, title, body); falls back to a balloon.
    virtual void notify(const QString &name, const QString &title, const QString &body) = 0;

    static Notifier &current();
    static void install(Notifier *notifier);
};

} // namespace kes
