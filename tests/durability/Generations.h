#pragma once

#include <QString>

// The user data files the crash test rewrites, each in a content that names
// its generation: rd.cds (station table commit), rd.dat (tree file save),
// option.dat (settings save) and Kes/channel.dat (preset slots save).
namespace Generations {

enum File {
    StationTable,
    Tree,
    Options,
    Presets,
    FileCount
};

QString relativePath(File file);
// Writes all four files of generation gen into dataDir, each through the
// program's own save, in the order above.
bool write(const QString &dataDir, int gen, QString *error);

} // namespace Generations
