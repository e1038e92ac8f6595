/*
 * Builds the reading toolbar's pieces. row() makes a tightly spaced horizontal layout, and
 * button() makes one flat, unfocusable tool button with its picture and text, appends it to the
 * given row and returns it for wiring.
 */
#include "app/ReadingToolbar.h"

#include "app/AppIcons.h"

#include <QBoxLayout>
#include <QToolButton>

namespace kes {

QToolButton *ReadingToolbar::button(QBoxLayout *row, const QString &hint, const char *objectName, int picture)
{
    auto *item = new QToolButton;
    item->setObjectName(QString::fromLatin1(objectName));
    item->setText(hint);
    item->setToolTip(hint);
    item->setIcon(AppIcons::picture(picture));
    item->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    item->setAutoRaise(true);
    item->setFocusPolicy(Qt::NoFocus);
    row->addWidget(item);
    return item;
}

QHBoxLayout *ReadingToolbar::row(QWidget *owner)
{
    auto *layout = new QHBoxLayout(owner);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(2);
    return layout;
}

} // namespace kes
