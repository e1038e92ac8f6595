/*
 * Implements the category tree's node. Each node owns its children through unique pointers and
 * keeps a raw pointer back to its parent; insertChild sets that pointer and takeChild clears it,
 * so a node moved between parents points at its current one. clone and sameAs both walk the
 * subtree recursively over the same seven stored fields, so a fresh clone compares sameAs its
 * source.
 */
#include "catalogue/TreeNode.h"

namespace kes {

TreeNode::TreeNode(const QString &nodeText, int stateImageIndex)
    : text(nodeText)
    , stateImage(stateImageIndex)
{
}

std::unique_ptr<TreeNode> TreeNode::clone() const
{
    // The copy starts without a parent; appendChild links each copied child to the copy, so the
    // new subtree points into itself and never into the source.
    auto copy = std::make_unique<TreeNode>();
    copy->text = text;
    copy->image = image;
    copy->selectedImage = selectedImage;
    copy->stateImage = stateImage;
    copy->overlay = overlay;
    copy->expandedImage = expandedImage;
    copy->enabled = enabled;
    for (const auto &child : m_children)
        copy->appendChild(child->clone());
    return copy;
}

bool TreeNode::sameAs(const TreeNode &other) const
{
    // Child counts are compared before recursing, so other.child(i) below is never null.
    if (text != other.text || image != other.image || selectedImage != other.selectedImage
        || stateImage != other.stateImage || overlay != other.overlay || expandedImage != other.expandedImage
        || enabled != other.enabled || childCount() != other.childCount())
        return false;
    for (int i = 0; i < childCount(); ++i) {
        if (!child(i)->sameAs(*other.child(i)))
            return false;
    }
    return true;
}

int TreeNode::row() const
{
    // A node without a parent, such as a tree's top or a node just taken out, reports row 0.
    if (!m_parent)
        return 0;
    // Linear search among the siblings, so the cost grows with the parent's child count.
    for (int i = 0; i < m_parent->childCount(); ++i) {
        if (m_parent->m_children[i].get() == this)
            return i;
    }
    return -1;
}

TreeNode *TreeNode::child(int row) const
{
    return row >= 0 && row < childCount() ? m_children[row].get() : nullptr;
}

TreeNode *TreeNode::appendChild(std::unique_ptr<TreeNode> node)
{
    return insertChild(childCount(), std::move(node));
}

TreeNode *TreeNode::appendChild(const QString &childText, int stateImageIndex)
{
    return appendChild(std::make_unique<TreeNode>(childText, stateImageIndex));
}

TreeNode *TreeNode::insertChild(int row, std::unique_ptr<TreeNode> node)
{
    // Out-of-range rows are clamped rather than refused: among 4 children, row -3 inserts first
    // and row 99 appends at 4.
    row = qBound(0, row, childCount());
    node->m_parent = this;
    TreeNode *inserted = node.get();
    m_children.insert(m_children.begin() + row, std::move(node));
    return inserted;
}

std::unique_ptr<TreeNode> TreeNode::takeChild(int row)
{
    // An out-of-range row returns null and leaves the children unchanged.
    if (row < 0 || row >= childCount())
        return nullptr;
    std::unique_ptr<TreeNode> node = std::move(m_children[row]);
    m_children.erase(m_children.begin() + row);
    node->m_parent = nullptr;
    return node;
}

int TreeNode::descendantCount() const
{
    int count = 0;
    // Each child counts itself plus its own subtree: two leaf children plus one grandchild under
    // the first give 3.
    for (const auto &child : m_children)
        count += 1 + child->descendantCount();
    return count;
}

} // namespace kes
