#pragma once

#include <QString>

namespace kes {

// Starts a program file anew and ends this process at once, without the
// normal close sequence. The running program's hand-over socket goes first,
// or the new start would hand over to this process; nothing may run after
// that (closing the socket at exit would take the new program's away).
class ProgramRestart {
public:
    [[noreturn]] static void startAndEnd(const QString &program, const QString &workingFolder);
};

} // namespace kes
