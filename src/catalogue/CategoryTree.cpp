/*
 * Keeps the tree under an invisible top node and answers every order-based query with one
 * pre-order walk. walkBelow recurses from the top's children, and each search is a walk whose
 * visitor returns false once it has its answer, which ends the whole walk. Copying clones the
 * whole top node, so a copy shares no nodes with its source.
 */
#include "catalogue/CategoryTree.h"

namespace kes {

namespace {

bool walkBelow(TreeNode *node, int depth, const std::function<bool(TreeNode *, int)> &visit)
{
    for (int i = 0; i < node->childCount(); ++i) {
        TreeNode *child = node->child(i);
        // The node is visited before its children. A false from visit, or from any deeper call, is
        // returned up through every level, so one refusal ends the entire walk.
        if (!visit(child, depth) || !walkBelow(child, depth + 1, visit))
            return false;
    }
    return true;
}

} // namespace

CategoryTree::CategoryTree()
    : m_top(std::make_unique<TreeNode>())
{
}

CategoryTree::CategoryTree(const CategoryTree &other)
    : m_top(other.m_top->clone())
{
}

CategoryTree &CategoryTree::operator=(const CategoryTree &other)
{
    if (this != &other)
        m_top = other.m_top->clone();
    return *this;
}

CategoryTree::~CategoryTree() = default;

void CategoryTree::walk(const std::function<bool(TreeNode *, int)> &visit) const
{
    walkBelow(m_top.get(), 0, visit);
}

QList<TreeNode *> CategoryTree::nodesInDisplayOrder() const
{
    QList<TreeNode *> nodes;
    walk([&](TreeNode *node, int) {
        nodes.append(node);
        return true;
    });
    return nodes;
}

TreeNode *CategoryTree::findFirst(const QString &text) const
{
    TreeNode *found = nullptr;
    walk([&](TreeNode *node, int) {
        if (node->text == text)
            found = node;
        return !found;
    });
    return found;
}

TreeNode *CategoryTree::nodeAt(int position) const
{
    if (position < 0)
        return nullptr;
    TreeNode *found = nullptr;
    int current = 0;
    walk([&](TreeNode *node, int) {
        // The post-increment compares the node's own index before moving on. For position 2, the
        // third node visited matches, and the walk stops there.
        if (current++ == position)
            found = node;
        return !found;
    });
    return found;
}

int CategoryTree::positionOf(const TreeNode *node) const
{
    int position = -1;
    int current = 0;
    walk([&](TreeNode *candidate, int) {
        if (candidate == node)
            position = current;
        ++current;
        return position < 0;
    });
    return position;
}

bool CategoryTree::contains(const TreeNode *node) const
{
    // Climbs to the topmost ancestor. A node of another tree reaches that tree's top and is
    // refused, and so is a detached node.
    if (!node || node == m_top.get())
        return false;
    while (node->parent())
        node = node->parent();
    return node == m_top.get();
}

} // namespace kes
