#pragma once

#include <QString>

#include <memory>
#include <vector>

namespace kes {

// One node of the category tree. Its meaning is its text and its parent's text;
// the indices say which pictures of the tree's image lists it shows.
class TreeNode {
public:
    // Longest text the tree file can store (its length field is one byte).
    static constexpr int MaxTextLength = 255;

    QString text;
    int image = 0;
    int selectedImage = 0;
    int stateImage = -1;
    int overlay = -1; // -1: none
    int expandedImage = -1;
    bool enabled = true;

    TreeNode() = default;
    explicit TreeNode(const QString &nodeText, int stateImageIndex = -1);
    TreeNode(const TreeNode &) = delete;
    TreeNode &operator=(const TreeNode &) = delete;

    // Deep copy of the node and everything below it (without the parent link).
    std::unique_ptr<TreeNode> clone() const;
    // Node and subtree compare equal in every stored field.
    bool sameAs(const TreeNode &other) const;

    TreeNode *parent() const { return m_parent; }
    QString parentText() const { return m_parent ? m_parent->text : QString(); }
    // Position among the parent's children.
    int row() const;

    int childCount() const { return int(m_children.size()); }
    TreeNode *child(int row) const;
    TreeNode *appendChild(std::unique_ptr<TreeNode> node);
    TreeNode *appendChild(const QString &childText, int stateImageIndex = -1);
    TreeNode *insertChild(int row, std::unique_ptr<TreeNode> node);
    std::unique_ptr<TreeNode> takeChild(int row);

    // Number of nodes below this one (the node itself not counted).
    int descendantCount() const;

private:
    TreeNode *m_parent = nullptr;
    std::vector<std::unique_ptr<TreeNode>> m_children;
};

} // namespace kes
