// kescat tree-build / tree-dump: the category tree file rd.dat and its
// readable form (TreeText).

#include "Command.h"

#include "catalogue/TreeFile.h"
#include "catalogue/TreeText.h"

#include <QFile>
#include <QTextStream>

using namespace kes;

namespace {

QTextStream &errors()
{
    static QTextStream err(stderr);
    return err;
}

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
    if (!out.open(stdout, QIODevice::WriteOnly) || out.write(text) != text.size() || !out.flush())
        return fail(QStringLiteral("cannot write the dump: ") + out.errorString());
    return 0;
}

static Command::Registration buildRegistration({QStringLiteral("tree-build"),
                                               QStringLiteral("tree-build TREE.txt OUT.dat   build a tree file from its text form"),
                                               buildTree});
static Command::Registration dumpRegistration({QStringLiteral("tree-dump"),
                                              QStringLiteral("tree-dump FILE.dat            print a tree file's nodes, one per line"),
                                              dumpTree});

} // namespace
