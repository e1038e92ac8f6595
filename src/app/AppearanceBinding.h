#pragma once

#include <QObject>
#include <QTimer>

class QComboBox;
class QLabel;
class QSlider;
class QToolButton;
class QWidget;

namespace kes {

class AppSession;
class MainWindow;

// The main window's look: the theme box with its picture and the night-mode
// button under the category tree, the TV-mode button's picture and hint, the
// care mode with its magnifier, and the stay-on-top button of the TV page.
// Themes are style sheets applied to the whole program, so every window
// (dialogs included) takes the same look.
class AppearanceBinding : public QObject {
    Q_OBJECT
public:
    // `careButton` is the main toolbar's care-mode toggle.
    AppearanceBinding(MainWindow &window, AppSession &session, QToolButton *careButton);

    // The theme box's change: the style of the chosen index (remembered for
    // the next start); an index outside the table changes nothing.
    void chooseTheme(int index);
    // "月夜模式": the night theme, shown in the box without running its change.
    void nightMode();
    static bool applyStyle(int index);

    // The care-mode toolbar toggle and "关闭关怀模式".
    void setCareMode(bool on);
    void closeCareMode();
    bool isCareMode() const { return m_magnifierTimer.isActive(); }
    // One magnifier frame (the timer's tick).
    void magnify();

    // The TV page's stay-on-top button.
    void toggleOnTop();

    QComboBox *themeBox() const { return m_themeBox; }
    QToolButton *nightButton() const { return m_nightButton; }
    QToolButton *tvModeButton() const { return m_tvModeButton; }
    QToolButton *careButton() const { return m_careButton; }
    QToolButton *closeCareButton() const { return m_closeCareButton; }
    QSlider *magnifierRatio() const { return m_ratio; }
    QLabel *magnifier() const { return m_magnifier; }
    QToolButton *onTopButton() const { return m_onTopButton; }

private:
    void buildThemeRow(QWidget *page);
    void buildCareStrip(QWidget *page);
    void buildOnTopButton(QWidget *tvPage);
    void showTvMode();
    void showOnTop();
    void setClientWidth(int width);

    MainWindow &m_window;
    AppSession &m_session;
    QComboBox *m_themeBox = nullptr;
    QToolButton *m_nightButton = nullptr;
    QToolButton *m_tvModeButton = nullptr;
    QToolButton *m_careButton = nullptr;
    QToolButton *m_closeCareButton = nullptr;
    QSlider *m_ratio = nullptr;
    QLabel *m_magnifier = nullptr;
    QToolButton *m_onTopButton = nullptr;
    QTimer m_magnifierTimer;
};

} // namespace kes
