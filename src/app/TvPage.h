#pragma once

#include <QWidget>

class QComboBox;
class QToolButton;

namespace kes {

class TvController;
class TvPlayerView;

// The main window's TV page (page "4"): its toolbar (previous, random, next,
// delete the play list, leave TV mode, stay on top), the recommended-TV
// drop-down and the TV page's player.
class TvPage : public QWidget {
    Q_OBJECT
public:
    explicit TvPage(TvController &tv, QWidget *parent = nullptr);

    QComboBox *recommended() const { return m_recommended; }
    TvPlayerView *playerView() const { return m_view; }
    QToolButton *previousButton() const { return m_previous; }
    QToolButton *randomButton() const { return m_random; }
    QToolButton *nextButton() const { return m_next; }
    QToolButton *clearListButton() const { return m_clearList; }
    QToolButton *leaveButton() const { return m_leave; }
    QToolButton *onTopButton() const { return m_onTop; }

    // The drop-down's items (the list file's, or what it had).
    void setRecommended(const QStringList &items);

Q_SIGNALS:
    void onTopToggled(bool onTop);

private:
    QToolButton *button(const QString &text);

    QComboBox *m_recommended = nullptr;
    TvPlayerView *m_view = nullptr;
    QToolButton *m_previous = nullptr;
    QToolButton *m_random = nullptr;
    QToolButton *m_next = nullptr;
    QToolButton *m_clearList = nullptr;
    QToolButton *m_leave = nullptr;
    QToolButton *m_onTop = nullptr;
};

} // namespace kes
