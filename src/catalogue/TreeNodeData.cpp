/*
 * Encodes and decodes the tree view's binary node data. encode writes a version byte, the root
 * count, then every node depth-first with parents before children; each record carries its child
 * count, so the reader knows how many records follow it. Errors travel as a NodeDataError
 * exception, which encode and decode catch and turn into an empty result plus the message. Decoder
 * reads through a bounds-checked cursor over the input, rejects impossible counts and excess depth
 * before recursing, and works out for each record whether its user data field is 4 or 8 bytes
 * wide.
 */
#include "catalogue/TreeNodeData.h"

#include <QtEndian>

namespace kes {

namespace {

struct NodeDataError {
    QString message;
};

void appendInt32(QByteArray &out, qint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void encodeNode(QByteArray &out, const TreeNode &node)
{
    // Checked before any byte of the record is written; the exception unwinds the whole encode, so
    // no partial output is ever returned.
    if (node.text.size() > TreeNode::MaxTextLength)
        throw NodeDataError{QStringLiteral("node text longer than %1 characters: %2")
                                .arg(TreeNode::MaxTextLength)
                                .arg(node.text.left(40))};
    // The size counts the bytes after this field: 30 fixed bytes plus two per UTF-16 unit, so a
    // 5-unit text gives 40.
    appendInt32(out, TreeNodeData::FixedRecordSize + 2 * int(node.text.size()));
    appendInt32(out, node.image);
    appendInt32(out, node.selectedImage);
    appendInt32(out, node.stateImage);
    appendInt32(out, node.overlay);
    appendInt32(out, node.expandedImage);
    appendInt32(out, 0); // user data: nothing is stored with a node
    appendInt32(out, node.childCount());
    out.append(char(node.enabled ? 1 : 0));
    // The length check above guarantees this fits in one byte.
    out.append(char(node.text.size()));
    for (QChar c : node.text) {
        char unit[2];
        qToLittleEndian(c.unicode(), unit);
        out.append(unit, 2);
    }
    for (int i = 0; i < node.childCount(); ++i)
        encodeNode(out, *node.child(i));
}

class Decoder {
public:
    explicit Decoder(const QByteArray &data)
        : m_data(data)
    {
    }

    CategoryTree decode()
    {
        CategoryTree tree;
        const quint8 version = quint8(bytes(1, "the version")[0]);
        if (version != TreeNodeData::Version)
            fail(QStringLiteral("unsupported node data version %1").arg(version));
        // The root count is a signed field from the file; readChildren checks it before anything
        // is allocated.
        readChildren(tree.top(), int32("the root count"), 0);
        return tree;
    }

private:
    // Smallest record: its size field and a node without text.
    static constexpr int MinRecord = 4 + TreeNodeData::FixedRecordSize;

    [[noreturn]] void fail(const QString &what) const
    {
        throw NodeDataError{QStringLiteral("node data offset %1: %2").arg(m_pos).arg(what)};
    }

    const char *bytes(qint64 count, const char *what)
    {
        // Comparing with the bytes that remain, instead of adding count to m_pos, cannot overflow
        // for a huge count read from the file.
        if (count < 0 || count > m_data.size() - m_pos)
            fail(QStringLiteral("data ends inside %1").arg(QLatin1String(what)));
        const char *at = m_data.constData() + m_pos;
        m_pos += count;
        return at;
    }

    qint32 int32(const char *what) { return qFromLittleEndian<qint32>(bytes(4, what)); }

    void readChildren(TreeNode &parent, qint32 count, int depth)
    {
        // Every child needs at least MinRecord (34) bytes, so with 100 bytes left at most 2
        // children can fit; a larger count fails here rather than looping or recursing until the
        // data runs out.
        if (count < 0 || count > (m_data.size() - m_pos) / MinRecord)
            fail(QStringLiteral("impossible node count %1").arg(count));
        // Roots are read at depth 0, so nodes may sit at depths 0 through MaxDepth - 1; an empty
        // child list at the limit is still accepted.
        if (count > 0 && depth >= CategoryTree::MaxDepth)
            fail(QStringLiteral("nodes nested deeper than %1 levels").arg(CategoryTree::MaxDepth));
        for (qint32 i = 0; i < count; ++i)
            readNode(parent, depth);
    }

    void readNode(TreeNode &parent, int depth)
    {
        const qint32 size = int32("a record size");
        if (size < TreeNodeData::FixedRecordSize)
            fail(QStringLiteral("node record of %1 bytes is too short").arg(size));
        // The whole record is claimed at once, so the fields read below stay inside it as long as
        // layoutOf chose an offset whose text fits in size.
        const char *record = bytes(size, "a node record");
        // Offset of the child count: 24 with 4-byte user data, 28 with 8 bytes.
        const int countAt = layoutOf(record, size);
        auto field = [&](int offset) { return qFromLittleEndian<qint32>(record + offset); };
        auto node = std::make_unique<TreeNode>();
        node->image = field(0);
        node->selectedImage = field(4);
        node->stateImage = field(8);
        node->overlay = field(12);
        node->expandedImage = field(16);
        const qint32 children = field(countAt);
        // The enabled byte and the length byte follow the child count directly in both layouts.
        node->enabled = record[countAt + 4] != 0;
        const int length = quint8(record[countAt + 5]);
        const char *text = record + countAt + 6;
        node->text.resize(length);
        for (int i = 0; i < length; ++i)
            node->text[i] = QChar(qFromLittleEndian<quint16>(text + 2 * i));
        // Appended before its children are read, so each child gets its parent link as it is
        // added.
        TreeNode *added = parent.appendChild(std::move(node));
        readChildren(*added, children, depth + 1);
    }

    int layoutOf(const char *record, qint32 size) const
    {
        // textA is the length byte where the 4-byte layout puts it (child count at 24, plus 5).
        const int textA = quint8(record[29]);
        // Exact fit for the 4-byte layout: a 40-byte record with 5 at offset 29 is read with the
        // child count at 24.
        if (size == TreeNodeData::FixedRecordSize + 2 * textA)
            return 24;
        // Tried only when the record is long enough for a length byte at 33, and it too must match
        // exactly; the 4-byte layout is tested first, so a record that fits both is read as
        // 4-byte.
        if (size >= TreeNodeData::FixedRecordSize + 4
            && size == TreeNodeData::FixedRecordSize + 4 + 2 * quint8(record[33]))
            return 28;
        if (size > TreeNodeData::FixedRecordSize + 2 * textA)
            return 24; // longer record from a newer writer: the extra bytes are skipped
        fail(QStringLiteral("node record of %1 bytes cannot hold its text of %2 characters").arg(size).arg(textA));
    }

    const QByteArray &m_data;
    qint64 m_pos = 0;
};

} // namespace

// Version and root count come first, the order Decoder::decode reads them back.
QByteArray TreeNodeData::encode(const CategoryTree &tree, QString *error)
{
    QByteArray out;
    out.append(char(Version));
    appendInt32(out, tree.rootCount());
    try {
        for (int i = 0; i < tree.rootCount(); ++i)
            encodeNode(out, *tree.root(i));
    } catch (const NodeDataError &e) {
        if (error)
            *error = e.message;
        // Any failure yields an empty array; the message reaches the caller only through error.
        return {};
    }
    return out;
}

std::optional<CategoryTree> TreeNodeData::decode(const QByteArray &data, QString *error)
{
    try {
        return Decoder(data).decode();
    } catch (const NodeDataError &e) {
        if (error)
            *error = e.message;
        return std::nullopt;
    }
}

} // namespace kes
