#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;

namespace kes {

class Marks;

// "添加到分组...": files the current station in a group chosen from a list
// of the groups (nothing preselected). The dialog closes after "添加" in
// every case.
class AddToGroupDialog : public QDialog {
    Q_OBJECT
public:
    explicit AddToGroupDialog(Marks &marks, QWidget *parent = nullptr);

    QComboBox *groupList() const { return m_groups; }
    QPushButton *addButton() const { return m_add; }

private:
    Marks &m_marks;
    QComboBox *m_groups = nullptr;
    QPushButton *m_add = nullptr;
};

} // namespace kes
