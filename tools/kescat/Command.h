#pragma once

#include <QStringList>

#include <functional>

// One kescat sub-command. Each *Commands.cpp file registers its commands with
// a static Command::Registration, so adding a command touches no other file.
struct Command {
    QString name;
    QString usage;
    // Arguments after the command name; returns the process exit code.
    std::function<int(const QStringList &args)> run;

    struct Registration {
        explicit Registration(Command command);
    };
    static const QList<Command> &all();
};
