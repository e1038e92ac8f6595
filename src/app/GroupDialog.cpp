/*
 * Binds the group dialog's name box and three buttons to the Marks group operations. The
 * constructor asks Marks for a starting state derived from the selected node's text: the box text,
 * whether renaming is allowed, and the opening name that create and rename pass back. The "新建"
 * button is enabled only while the box holds text. An event filter on the box turns Enter into a
 * click on "新建". create and rename give the typed name to Marks and close with accept only when
 * Marks reports success; on failure the dialog stays open with focus back in the box.
 */
#include "app/GroupDialog.h"

#include "app/GroupDemoPicture.h"
#include "catalogue/TreeNode.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kes {

GroupDialog::GroupDialog(Marks &marks, const QModelIndex &node, QWidget *parent)
    : QDialog(parent)
    , m_marks(marks)
    , m_node(node)
    , m_start(Marks::groupDialogStart(node.data().toString()))
{
    setWindowTitle(QStringLiteral("新建 | 编辑分组"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setModal(true);

    auto *layout = new QGridLayout(this);
    auto *nameLabel = new QLabel(QStringLiteral("分组名称："));
    m_name = new QLineEdit(m_start.boxText);
    m_name->setMaxLength(TreeNode::MaxTextLength);
    nameLabel->setBuddy(m_name);
    m_create = new QPushButton(QStringLiteral("新建"));
    m_rename = new QPushButton(QStringLiteral("编辑"));
    m_close = new QPushButton(QStringLiteral("退出"));
    // With no auto-default button, Enter never presses whichever button has focus, so the event
    // filter alone decides what Enter does.
    for (QPushButton *button : {m_create, m_rename, m_close})
        button->setAutoDefault(false);
    m_rename->setEnabled(m_start.renameEnabled);
    // This sets the starting state from the initial box text, because textChanged fires only on
    // later edits.
    m_create->setEnabled(!m_name->text().isEmpty());
    m_demo = new GroupDemoPicture;

    layout->addWidget(nameLabel, 0, 0);
    layout->addWidget(m_name, 0, 1, 1, 3);
    layout->addWidget(m_create, 1, 1);
    layout->addWidget(m_rename, 1, 2);
    layout->addWidget(m_close, 1, 3);
    layout->addWidget(new QLabel(QStringLiteral("演示图：")), 2, 0, Qt::AlignTop);
    layout->addWidget(m_demo, 2, 1, 1, 3);

    connect(m_name, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_create->setEnabled(!text.isEmpty()); });
    connect(m_create, &QPushButton::clicked, this, &GroupDialog::create);
    connect(m_rename, &QPushButton::clicked, this, &GroupDialog::rename);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    // The filter is installed last, after every widget it reads already exists.
    m_name->installEventFilter(this);
}

bool GroupDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_name && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter presses "新建" only while it is usable.
            if (m_create->isEnabled())
                m_create->click();
            // Enter is consumed even while "新建" is disabled, so the key goes no further than this
            // filter.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void GroupDialog::create()
{
    if (!m_marks.createGroup(m_name->text(), m_start.openingName)) {
        m_name->setFocus();
        return;
    }
    // created() reads this flag after the dialog returns. rename leaves it false, so a caller can
    // tell a new group from a renamed one.
    m_created = true;
    accept();
}

void GroupDialog::rename()
{
    // The persistent index turns invalid once its row leaves the model, for example when the group
    // is deleted while the dialog is open; rename then does nothing.
    if (!m_node.isValid())
        return;
    if (!m_marks.renameGroup(m_node, m_name->text(), m_start.openingName)) {
        // A refused rename puts the opening name back into the box, so the box matches the group
        // as it still is.
        m_name->setText(m_start.openingName);
        m_name->setFocus();
        return;
    }
    accept();
}

} // namespace kes
