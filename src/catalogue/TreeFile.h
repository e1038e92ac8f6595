#pragma once

#include "catalogue/CategoryTree.h"
#include "catalogue/DelphiComponent.h"

#include <QByteArray>
#include <QString>

namespace kes {

// The tree file rd.dat: the tree view's component stream ("TPF0", class and
// object name, published properties such as size, colours and font), its nodes
// in the binary property "Items.NodeData" (TreeNodeData). A file loaded from
// disk keeps all its other properties: saving it again rewrites only the nodes,
// so a file of the Windows program round-trips byte for byte.
//
//   TreeFile file;
//   if (!file.load(Paths::userFile(TreeFile::FileName))) report(file.errorString());
//   model.setTree(file.tree());
//   ...
//   file.save(Paths::userFile(TreeFile::FileName), model.tree());
class TreeFile {
public:
    static constexpr char FileName[] = "rd.dat";
    static constexpr char NodeDataProperty[] = "Items.NodeData";
    // Larger files are refused without being read.
    static constexpr qint64 MaxFileSize = 64 * 1024 * 1024;

    // A new tree view component ("TTreeView" named "TreeView1") without nodes.
    TreeFile();

    // Reads a component stream. On failure nothing changes and errorString() says why.
    bool read(const QByteArray &stream);
    bool load(const QString &path);

    // The component with tree as its nodes; empty when it cannot be written.
    QByteArray toStream(const CategoryTree &tree);
    // Writes the whole file atomically (a crash never leaves half a file).
    bool save(const QString &path, const CategoryTree &tree);

    // The nodes of the last successful read (empty for a new file).
    const CategoryTree &tree() const { return m_tree; }
    const DelphiObject &component() const { return m_component; }
    QString errorString() const { return m_error; }

    static DelphiObject defaultComponent();

private:
    DelphiObject m_component;
    CategoryTree m_tree;
    QString m_error;
};

} // namespace kes
