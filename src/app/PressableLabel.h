#pragma once

#include <QLabel>

namespace kes {

// A label that reports mouse presses (the status panel's recommendation and
// recommender labels).
class PressableLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

Q_SIGNALS:
    void pressed(Qt::MouseButton button);

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

} // namespace kes
