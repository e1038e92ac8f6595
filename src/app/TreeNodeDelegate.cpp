/*
 * Adds the category model's state picture to a tree node's drawing: a value above 0 from
 * StateImageRole becomes a 16 × 16 icon from the app's image list.
 */
#include "app/TreeNodeDelegate.h"

#include "app/AppIcons.h"
#include "catalogue/CategoryTreeModel.h"

namespace kes {

void TreeNodeDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const int stateImage = index.data(CategoryTreeModel::StateImageRole).toInt();
    // A missing role value reads as 0, so those nodes keep the default decoration.
    if (stateImage > 0) {
        option->features |= QStyleOptionViewItem::HasDecoration;
        option->icon = AppIcons::picture(stateImage);
        option->decorationSize = QSize(16, 16);
    }
}

} // namespace kes
