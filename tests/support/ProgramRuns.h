#pragma once

#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>

class QProcess;
class QTemporaryDir;

// Runs of the real program for tests that start it as a process: a fresh
// folder per test with a user data folder ("data", with "Kes") and a private
// runtime folder (where the single-instance socket lives), the environment
// that points the program at them and at the test sound server, and the
// started processes, ended by finish().
class ProgramRuns {
public:
    ProgramRuns();
    ~ProgramRuns();

    static QString program();

    // A new folder; this process's own settings reads go to its data folder too.
    void prepare();
    // Kills what is still running and removes the folder.
    void finish();

    QString root() const;
    QString filePath(const QString &name) const;
    QString dataPath(const QString &name = {}) const;
    QString runtimePath() const;
    QProcessEnvironment environment() const;

    // Starts the program in the folder with these arguments.
    QProcess *start(const QStringList &arguments = {});

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QList<QProcess *> m_running;
};
