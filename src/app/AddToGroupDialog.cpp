/*
 * Modal dialog listing the group names from Marks. Clicking add passes the chosen name to
 * Marks::addToGroup and accepts, closing the dialog.
 */
#include "app/AddToGroupDialog.h"

#include "collections/Marks.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kes {

AddToGroupDialog::AddToGroupDialog(Marks &marks, QWidget *parent)
    : QDialog(parent)
    , m_marks(marks)
{
    setWindowTitle(QStringLiteral("添加到分组"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("选择您要添加的分组名称：")));
    m_groups = new QComboBox;
    m_groups->setEditable(false);
    m_groups->addItems(marks.groupNames());
    // Index -1 means no group is selected.
    m_groups->setCurrentIndex(-1);
    layout->addWidget(m_groups);
    m_add = new QPushButton(QStringLiteral("添加"));
    layout->addWidget(m_add, 0, Qt::AlignRight);
    connect(m_add, &QPushButton::clicked, this, [this] {
        // With no selection, an empty name is passed.
        m_marks.addToGroup(m_groups->currentIndex() < 0 ? QString() : m_groups->currentText());
        accept();
    });
}

} // namespace kes
