#pragma once

#include "catalogue/TreeNode.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace kes {

// The category tree: an ordered list of root nodes ("收藏夹", "所有电台" in the
// shipped tree) with their subtrees. "Display order" is the order the tree view
// lists the nodes when everything is expanded: each node before its children,
// children in order (pre-order). Display positions count from 0 over all nodes.
class CategoryTree {
public:
    // Deeper trees are refused by the file readers (and keep recursion bounded).
    static constexpr int MaxDepth = 256;

    CategoryTree();
    CategoryTree(const CategoryTree &other);
    CategoryTree &operator=(const CategoryTree &other);
    CategoryTree(CategoryTree &&) noexcept = default;
    CategoryTree &operator=(CategoryTree &&) noexcept = default;
    ~CategoryTree();

    // The invisible node above the root nodes (its text is empty; never shown).
    TreeNode &top() { return *m_top; }
    const TreeNode &top() const { return *m_top; }

    int rootCount() const { return m_top->childCount(); }
    TreeNode *root(int row) const { return m_top->child(row); }
    TreeNode *appendRoot(const QString &text, int stateImage = -1) { return m_top->appendChild(text, stateImage); }
    bool isRoot(const TreeNode *node) const { return node && node->parent() == m_top.get(); }

    int nodeCount() const { return m_top->descendantCount(); }
    bool isEmpty() const { return rootCount() == 0; }

    // Calls visit(node, depth) for every node in display order (roots have depth 0);
    // stops early when visit returns false.
    void walk(const std::function<bool(TreeNode *node, int depth)> &visit) const;
    QList<TreeNode *> nodesInDisplayOrder() const;

    // The first node in display order whose text equals text exactly.
    TreeNode *findFirst(const QString &text) const;
    // The node at a display position (0 = the first root), or nullptr.
    TreeNode *nodeAt(int position) const;
    // Display position of a node of this tree, -1 for others.
    int positionOf(const TreeNode *node) const;
    // Whether node is this tree's node (top excluded).
    bool contains(const TreeNode *node) const;

    bool sameAs(const CategoryTree &other) const { return m_top->sameAs(*other.m_top); }

private:
    std::unique_ptr<TreeNode> m_top;
};

} // namespace kes
