/*
 * Passes each press on to QLabel, then emits the pressed button.
 */
#include "app/PressableLabel.h"

#include <QMouseEvent>

namespace kes {

void PressableLabel::mousePressEvent(QMouseEvent *event)
{
    QLabel::mousePressEvent(event);
    Q_EMIT pressed(event->button());
}

} // namespace kes
