// kescat tree-build / tree-dump / tree-check: the category tree file rd.dat,
// its readable form (TreeText) and the rows its nodes show.

#include "Command.h"

#include "catalogue/StationTable.h"
#include "catalogue/TreeCoverage.h"
#include "catalogue/TreeFile.h"
#include "catalogue/TreeText.h"

#include <QFile>
#include <QTextStream>

using namespace kes;

namespace {

// One stream on stderr shared by fail and checkTree, so their messages go out through the same
// buffer; Qt::endl flushes after each.
QTextStream &errors()
{
    static QTextStream err(stderr);
    return err;
}

// Unlike the table commands' fail, this always returns exit code 1, usage errors included.
int fail(const QString &message)
{
    errors() << "kescat: " << message << Qt::endl;
    return 1;
}

int buildTree(const QStringList &args)
{
    if (args.size() != 2)
        return fail(QStringLiteral("usage: tree-build TREE.txt OUT.dat"));
    QFile source(args[0]);
    if (!source.open(QIODevice::ReadOnly))
        return fail(args[0] + QStringLiteral(": ") + source.errorString());
    QString error;
    // Parse errors carry no file name, so the source path is prefixed to them.
    const std::optional<CategoryTree> tree = TreeText::parse(source.readAll(), &error);
    if (!tree)
        return fail(args[0] + QStringLiteral(": ") + error);
    TreeFile file;
    if (!file.save(args[1], *tree))
        return fail(file.errorString());
    return 0;
}

int dumpTree(const QStringList &args)
{
    if (args.size() != 1)
        return fail(QStringLiteral("usage: tree-dump FILE.dat"));
    TreeFile file;
    if (!file.load(args[0]))
        return fail(file.errorString());
    const QByteArray text = TreeText::format(file.tree());
    QFile out;
    // stdout is wrapped in a QFile so that a short write or failed flush is caught and reported
    // instead of ending with exit 0.
    if (!out.open(stdout, QIODevice::WriteOnly) || out.write(text) != text.size() || !out.flush())
        return fail(QStringLiteral("cannot write the dump: ") + out.errorString());
    return 0;
}

// A tree file (rd.dat) or its text form, told apart by the stream signature.
std::optional<CategoryTree> loadTree(const QString &path)
{
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly)) {
        fail(path + QStringLiteral(": ") + source.errorString());
        return std::nullopt;
    }
    const QByteArray bytes = source.readAll();
    QString error;
    // The binary form begins with the TPF0 signature. When it fails to read, the TreeFile error is
    // reported and the bytes are not tried as text; anything else goes to the text parser.
    if (bytes.startsWith("TPF0")) {
        TreeFile file;
        if (file.read(bytes))
            return file.tree();
        error = file.errorString();
    } else if (std::optional<CategoryTree> tree = TreeText::parse(bytes, &error)) {
        return tree;
    }
    fail(path + QStringLiteral(": ") + error);
    return std::nullopt;
}

int checkTree(const QStringList &args)
{
    QStringList paths = args;
    // Removes --list wherever it stands, and a repeated --list is fine; the two remaining words
    // are the tree and the table.
    const bool listAll = paths.removeAll(QStringLiteral("--list")) > 0;
    if (paths.size() != 2)
        return fail(QStringLiteral("usage: tree-check TREE STATIONS.cds [--list]"));
    const std::optional<CategoryTree> tree = loadTree(paths[0]);
    // loadTree has already printed the reason, so only the exit code is returned.
    if (!tree)
        return 1;
    StationTable table;
    if (!table.load(paths[1]))
        return fail(table.errorString());
    QTextStream out(stdout);
    int faults = 0;
    // A node counts as a fault when it shows no row (rows is 0) or when its filter does not parse
    // (rows below 0). With --list, every measured node is printed first, good ones included.
    for (const TreeCoverage::Node &node : TreeCoverage::measure(*tree, table)) {
        if (listAll)
            out << node.rows << '\t' << node.path << '\t' << node.filterText << Qt::endl;
        if (node.rows > 0)
            continue;
        ++faults;
        if (node.rows < 0)
            errors() << "kescat: " << node.path << ": filter " << node.filterText << " does not parse: " << node.error
                     << Qt::endl;
        else
            errors() << "kescat: " << node.path << " shows no station (" << node.filterText << ")" << Qt::endl;
    }
    // The summary is printed after all empty nodes have been listed, so one run reports every
    // fault.
    if (faults)
        return fail(QStringLiteral("%1 node(s) of %2 show no station of %3").arg(faults).arg(paths[0], paths[1]));
    return 0;
}

// The three tree commands register through static objects at file scope, like the table commands.
static Command::Registration buildRegistration(
    {QStringLiteral("tree-build"), QStringLiteral("tree-build TREE.txt OUT.dat   build a tree file from its text form"),
     buildTree});
static Command::Registration dumpRegistration(
    {QStringLiteral("tree-dump"),
     QStringLiteral("tree-dump FILE.dat            print a tree file's nodes, one per line"), dumpTree});
static Command::Registration checkRegistration(
    {QStringLiteral("tree-check"),
     QStringLiteral("tree-check TREE STATIONS.cds [--list]\n"
                    "      fail when a node of the tree (rd.dat or its text form) whose filter selects\n"
                    "      catalogue rows shows none of the table; the empty nodes go to stderr.\n"
                    "      --list prints every such node: rows, path, filter"),
     checkTree});

} // namespace
