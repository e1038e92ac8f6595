/*
 * Gives each program run its own temporary root, with data and runtime folders, and launches the
 * built program with an environment that points there. prepare() must come before any path,
 * environment() or start() call, since those read the temporary folder. finish(), which prepare()
 * and the destructor also run, kills and deletes every started process and then removes the
 * folder.
 */
#include "support/ProgramRuns.h"

#include "support/TestPeers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

ProgramRuns::ProgramRuns() = default;

ProgramRuns::~ProgramRuns()
{
    finish();
}

QString ProgramRuns::program()
{
    return QStringLiteral(KES_TEST_BIN_DIR "/kestrune");
}

void ProgramRuns::prepare()
{
    finish();
    m_dir = std::make_unique<QTemporaryDir>();
    QDir().mkpath(runtimePath());
    // Gives the folder owner-only access, as expected of XDG_RUNTIME_DIR.
    QFile(runtimePath()).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir().mkpath(dataPath(QStringLiteral("Kes")));
    // Also set in the test process, so code running there resolves the same data folder as the
    // started program.
    qputenv("KESTRUNE_DATA_DIR", dataPath().toLocal8Bit());
}

void ProgramRuns::finish()
{
    for (QProcess *process : std::as_const(m_running)) {
        process->kill();
        // After kill(), each process gets up to five seconds to exit before it is deleted.
        process->waitForFinished(5000);
        delete process;
    }
    m_running.clear();
    m_dir.reset();
}

QString ProgramRuns::root() const
{
    return m_dir->path();
}

QString ProgramRuns::filePath(const QString &name) const
{
    return m_dir->filePath(name);
}

QString ProgramRuns::dataPath(const QString &name) const
{
    const QString data = root() + QStringLiteral("/data");
    return name.isEmpty() ? data : data + QLatin1Char('/') + name;
}

QString ProgramRuns::runtimePath() const
{
    return root() + QStringLiteral("/runtime");
}

QProcessEnvironment ProgramRuns::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KESTRUNE_DATA_DIR"), dataPath());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimePath());
    env.insert(QStringLiteral("PULSE_SERVER"), TestPeers::value(QStringLiteral("PULSE_SERVER")));
    return env;
}

QProcess *ProgramRuns::start(const QStringList &arguments)
{
    auto *process = new QProcess;
    process->setProcessEnvironment(environment());
    process->setWorkingDirectory(root());
    // Standard output stays readable through the QProcess, while standard error goes straight to
    // the test's own.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(program(), arguments);
    m_running.append(process);
    return process;
}
