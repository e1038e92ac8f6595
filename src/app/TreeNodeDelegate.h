#pragma once

#include <QStyledItemDelegate>

namespace kes {

// Draws a category node with its state picture from the main image list.
class TreeNodeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};

} // namespace kes
