/*
 * Keeps a global list of subcommands, filled by Command::Registration objects, and hands the
 * remaining arguments to the run of the command named by the first argument; otherwise it prints
 * every command's usage and exits with 2.
 */
#include "Command.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {
// A function-local static is built on first use, so registrations made from other files' static
// initializers find the list ready whatever the initialisation order.
QList<Command> &registry()
{
    static QList<Command> commands;
    return commands;
}
} // namespace

Command::Registration::Registration(Command command)
{
    registry().append(std::move(command));
}

const QList<Command> &Command::all()
{
    return registry();
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QTextStream err(stderr);
    if (!args.isEmpty()) {
        const QString name = args.takeFirst();
        for (const Command &command : Command::all()) {
            if (command.name == name)
                return command.run(args);
        }
        err << "kescat: unknown command " << name << "\n";
    }
    err << "usage:\n";
    for (const Command &command : Command::all())
        err << "  kescat " << command.usage << "\n";
    return 2;
}
