#pragma once

#include "platform/ActionNotification.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

namespace kes {

class CompletionActions;

// The sleep timer: shuts the machine down at a time of day chosen as "N
// minutes from now". One target at a time; a new choice replaces it. It fires
// when the target lies after the previous tick and not after this one (at most
// a minute late), and stays armed, so a refused shutdown is tried again at
// the same time the next day. A minute before, a desktop notification offers
// to cancel it.
class SleepTimer : public QObject {
    Q_OBJECT
public:
    explicit SleepTimer(CompletionActions &actions, QObject *parent = nullptr);

    void arm(int minutes);
    void cancel();
    bool isArmed() const { return m_armed; }
    // "hhmmss" (the field `close`); empty when never armed.
    QString target() const { return m_target; }
    // The sleep-timer button's hint.
    QString hint() const;

    // The one-second clock's tick (the timer calls it; so do tests).
    void tick();
    ActionNotification &notice() { return m_notice; }

Q_SIGNALS:
    // Armed or not, target and hint: the button follows.
    void changed();

private:
    CompletionActions &m_actions;
    ActionNotification m_notice;
    QTimer m_clock;
    QDateTime m_previous;
    QString m_target;
    bool m_armed = false;
};

} // namespace kes
