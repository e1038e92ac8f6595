/*
 * Removes this user's hand-over socket, starts the program detached in the given folder, and ends
 * with _Exit so no destructors or exit handlers run.
 */
#include "platform/ProgramRestart.h"

#include "platform/Paths.h"
#include "platform/SingleInstance.h"

#include <QLocalServer>
#include <QProcess>

#include <cstdlib>

namespace kes {

void ProgramRestart::startAndEnd(const QString &program, const QString &workingFolder)
{
    QLocalServer::removeServer(SingleInstance(SingleInstance::keyFor(Paths::userDataDir())).socketPath());
    if (!QProcess::startDetached(program, {}, workingFolder))
        qWarning("Kestrune: the program could not be started again");
    std::_Exit(0);
}

} // namespace kes
