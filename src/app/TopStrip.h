#pragma once

#include <QWidget>

class QAction;
class QLabel;
class QMenu;
class QSlider;
class QStackedWidget;
class QToolButton;

namespace kes {

class SpectrumView;

// The top strip of the main window (70 pixels high): play button with its
// speed menu, record button, the favourite button's place, the status panel
// with its two pages, mute button, volume bar, recording picture, compact
// button and the elapsed time. Only layout and looks: the window binds the
// controls to the playback side.
class TopStrip : public QWidget {
    Q_OBJECT
public:
    explicit TopStrip(QWidget *parent = nullptr);

    QToolButton *playButton = nullptr;
    // The play button's drop-down: "播放速度调整" > faster, slower; normal.
    QMenu *speedMenu = nullptr;
    QAction *fasterAction = nullptr;
    QAction *slowerAction = nullptr;
    QAction *normalSpeedAction = nullptr;
    QToolButton *recordButton = nullptr;
    QStackedWidget *statusPanel = nullptr; // pages "Default" and "1"
    QLabel *loadingLabel = nullptr;        // page "Default"
    // Page "Default": whether the audio output could be set up ("插件导入成功"
    // or "插件初始化错误！" as its hint).
    QLabel *addOnPicture = nullptr;
    QLabel *statusLine = nullptr; // page "1"
    QToolButton *moreCategoriesButton = nullptr;
    QToolButton *suggestionsButton = nullptr;
    QLabel *titleLine = nullptr;
    QLabel *clockPicture = nullptr;
    SpectrumView *spectrum = nullptr;
    QToolButton *muteButton = nullptr;
    QSlider *volumeBar = nullptr;
    QLabel *recordingPicture = nullptr;
    QToolButton *compactButton = nullptr;
    QLabel *elapsedLabel = nullptr;

    // Shows the play button as playing or stopped with its hint.
    void showPlaying(bool playing, const QString &hint);
    void showMuted(bool muted, const QString &hint);

private:
    void buildSpeedMenu();

private:
    void buildStatusPanel();
};

} // namespace kes
