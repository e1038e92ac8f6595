/*
 * Reads and writes a tree file: a serialized component stream whose node-data binary property
 * holds the encoded category tree. read parses the stream and decodes the node data, and replaces
 * the stored component and tree only when both steps succeed. save encodes a tree into a copy of
 * the stored component and writes it atomically. The stored component comes from the last file
 * read, or from defaultComponent before any read, so its other properties are written back
 * unchanged. m_error holds the reason for the last failure.
 */
#include "catalogue/TreeFile.h"

#include "catalogue/DelphiStream.h"
#include "catalogue/TreeNodeData.h"

#include <QFile>
#include <QSaveFile>

namespace kes {

TreeFile::TreeFile()
    : m_component(defaultComponent())
{
}

DelphiObject TreeFile::defaultComponent()
{
    DelphiObject view;
    view.className = "TTreeView";
    view.name = "TreeView1";
    view.setProperty("Left", DelphiValue::integer(0));
    view.setProperty("Top", DelphiValue::integer(0));
    view.setProperty("Width", DelphiValue::integer(180));
    view.setProperty("Height", DelphiValue::integer(480));
    view.setProperty("Align", DelphiValue::ident("alLeft"));
    view.setProperty("Font.Charset", DelphiValue::ident("GB2312_CHARSET"));
    view.setProperty("Font.Color", DelphiValue::ident("clWindowText"));
    view.setProperty("Font.Height", DelphiValue::integer(-12));
    view.setProperty("Font.Name", DelphiValue::text(QStringLiteral("微软雅黑")));
    // Font.Style is written as an empty set value.
    DelphiValue noStyle;
    noStyle.type = DelphiValueType::Set;
    view.setProperty("Font.Style", noStyle);
    view.setProperty("HideSelection", DelphiValue::boolean(false));
    view.setProperty("Indent", DelphiValue::integer(19));
    view.setProperty("ParentFont", DelphiValue::boolean(false));
    view.setProperty("ReadOnly", DelphiValue::boolean(true));
    view.setProperty("RightClickSelect", DelphiValue::boolean(true));
    view.setProperty("TabOrder", DelphiValue::integer(0));
    return view;
}

bool TreeFile::read(const QByteArray &stream)
{
    QString error;
    std::optional<DelphiObject> component = DelphiStream::read(stream, &error);
    if (!component) {
        m_error = error;
        return false;
    }
    CategoryTree tree;
    // A stream without the node-data property reads as an empty tree, not as an error.
    if (const DelphiValue *nodes = component->property(NodeDataProperty)) {
        if (nodes->type != DelphiValueType::Binary) {
            m_error = QStringLiteral("property %1 is not binary data").arg(QLatin1String(NodeDataProperty));
            return false;
        }
        std::optional<CategoryTree> decoded = TreeNodeData::decode(nodes->data, &error);
        if (!decoded) {
            m_error = error;
            return false;
        }
        tree = std::move(*decoded);
    }
    // Both are assigned only after parsing and decoding have succeeded, so a failed read leaves
    // the previous component and tree intact.
    m_component = std::move(*component);
    m_tree = std::move(tree);
    m_error.clear();
    return true;
}

bool TreeFile::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    // The size is checked before readAll, so an oversized file is never loaded into memory.
    if (file.size() > MaxFileSize) {
        m_error = QStringLiteral("%1: file too large for a tree file").arg(path);
        return false;
    }
    if (!read(file.readAll())) {
        // read() has already set m_error; the path is prefixed to it.
        m_error = QStringLiteral("%1: %2").arg(path, m_error);
        return false;
    }
    return true;
}

QByteArray TreeFile::toStream(const CategoryTree &tree)
{
    QString error;
    const QByteArray nodes = TreeNodeData::encode(tree, &error);
    // An empty encoding is treated as failure.
    if (nodes.isEmpty()) {
        m_error = error;
        return {};
    }
    // Working on a copy keeps the stored component unchanged by a save.
    DelphiObject component = m_component;
    // The tree control writes no node data for an empty tree.
    if (!tree.isEmpty() || component.property(NodeDataProperty))
        component.setProperty(NodeDataProperty, DelphiValue::binary(nodes));
    const QByteArray stream = DelphiStream::write(component, &error);
    if (stream.isEmpty())
        m_error = error;
    return stream;
}

bool TreeFile::save(const QString &path, const CategoryTree &tree)
{
    const QByteArray stream = toStream(tree);
    if (stream.isEmpty())
        return false;
    QSaveFile file(path);
    // QSaveFile replaces the target only on commit, so a failed open, a short write or a failed
    // commit leaves any existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(stream) != stream.size() || !file.commit()) {
        m_error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    // On the failure paths before this, toStream has already set m_error.
    m_error.clear();
    return true;
}

} // namespace kes
