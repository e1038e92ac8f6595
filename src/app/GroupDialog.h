#pragma once

#include "collections/Marks.h"

#include <QDialog>
#include <QPersistentModelIndex>

class QLineEdit;
class QPushButton;

namespace kes {

class GroupDemoPicture;

// "新建 | 编辑分组": creates a group under "收藏夹", or renames the group the
// dialog was opened on. The rules are the Marks'; this only binds the boxes.
// Enter in the name box presses "新建"; Esc closes.
class GroupDialog : public QDialog {
    Q_OBJECT
public:
    // node: the tree node selected when the dialog opens.
    GroupDialog(Marks &marks, const QModelIndex &node, QWidget *parent = nullptr);

    QLineEdit *nameBox() const { return m_name; }
    QPushButton *createButton() const { return m_create; }
    QPushButton *renameButton() const { return m_rename; }
    QPushButton *closeButton() const { return m_close; }
    GroupDemoPicture *demoPicture() const { return m_demo; }
    // Whether the dialog ended by creating a group.
    bool created() const { return m_created; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void create();
    void rename();

    Marks &m_marks;
    QPersistentModelIndex m_node;
    Marks::GroupDialogStart m_start;
    QLineEdit *m_name = nullptr;
    QPushButton *m_create = nullptr;
    QPushButton *m_rename = nullptr;
    QPushButton *m_close = nullptr;
    GroupDemoPicture *m_demo = nullptr;
    bool m_created = false;
};

} // namespace kes
