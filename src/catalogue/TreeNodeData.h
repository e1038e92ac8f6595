#pragma once

#include "catalogue/CategoryTree.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace kes {

// The binary property "Items.NodeData" of the tree view's component stream:
// the nodes of the tree, little endian:
//   u8 version (3), i32 number of root nodes, then per node, parents before
//   children: i32 record size (bytes after this field), i32 image, i32 selected
//   image, i32 state image, i32 overlay, i32 expanded image, i32 user data (0),
//   i32 child count, u8 enabled, u8 text length in UTF-16 units, the text in
//   UTF-16LE; the node's children follow.
// Records written by a 64-bit build of the tree control (8-byte user data) are
// recognised by their size and read as well; written records are always the
// 32-bit layout above.
class TreeNodeData {
public:
    static constexpr quint8 Version = 3;
    static constexpr int FixedRecordSize = 30; // record size without the text

    // Empty with *error set when a node text is longer than
    // TreeNode::MaxTextLength: such a text is refused, never cut.
    static QByteArray encode(const CategoryTree &tree, QString *error = nullptr);
    static std::optional<CategoryTree> decode(const QByteArray &data, QString *error = nullptr);
};

} // namespace kes
